/*
 * Builds a ring of inactive copies for each kind and lends them out by scanning that ring for one
 * that is not active. A kind's index addresses three lists in parallel: itemsToPool,
 * pooledObjectsList and positions, so they must grow together and in the same order. awake()
 * builds the scene's kinds, and AddObject() appends further ones through the same build(). The
 * active state of a copy is the sole record of whether it is borrowed.
 */
#include "presentation/object_pooler.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace railhop {

ObjectPooler* ObjectPooler::SharedInstance = nullptr;

// At least 2, because the scan leaves out the slot handed out last: in a ring of one copy it would
// have nothing to look at.
ObjectPooler::ObjectPoolItem::ObjectPoolItem(GameObject* obj, std::int32_t amt, bool exp)
    : objectToPool(obj), amountToPool(std::max(amt, 2)), shouldExpand(exp) {}

void ObjectPooler::ObjectPoolItem::describe(TypeBuilder<ObjectPoolItem>& t) {
    t.field("objectToPool", &ObjectPoolItem::objectToPool);
    t.field("amountToPool", &ObjectPoolItem::amountToPool);
    t.field("shouldExpand", &ObjectPoolItem::shouldExpand);
}

void ObjectPooler::awake() {
    SharedInstance = this;
    // Starts from empty lists, so that the first item built lands at index 0 and matches its place
    // in itemsToPool.
    pooledObjectsList.clear();
    positions.clear();
    pooledObjects.clear();
    for (const ObjectPoolItem& item : itemsToPool) build(item);
}

void ObjectPooler::onDestroy() {
    if (SharedInstance == this) SharedInstance = nullptr;
}

GameObject& ObjectPooler::makeCopy(const ObjectPoolItem& item) {
    GameObject* original = item.objectToPool.get();
    if (!original) throw std::runtime_error("ObjectPooler on \"" + gameObject().name() + "\": a kind has no objectToPool");
    GameObject& copy = scene().instantiate(*original, &transform());
    // Inactive means free to the scan, so a new copy has to be switched off before it can be lent.
    copy.setActive(false);
    return copy;
}

void ObjectPooler::build(const ObjectPoolItem& item) {
    pooledObjects.clear();
    for (std::int32_t i = 0; i < item.amountToPool; ++i) pooledObjects.emplace_back(&makeCopy(item));
    // The list is stored by value, so clearing pooledObjects for the next kind leaves this one
    // intact.
    pooledObjectsList.push_back(pooledObjects);
    positions.push_back(0);
}

std::size_t ObjectPooler::checkedKind(std::int32_t index) const {
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // number.
    if (index < 0 || static_cast<std::size_t>(index) >= pooledObjectsList.size())
        throw std::out_of_range("ObjectPooler: kind " + std::to_string(index) + " of " +
                                std::to_string(pooledObjectsList.size()));
    return static_cast<std::size_t>(index);
}

// The caller should activate the copy before asking again: one left inactive still counts as free
// and can be handed out a second time.
GameObject* ObjectPooler::GetPooledObject(std::int32_t index) {
    const std::size_t kind = checkedKind(index);
    std::vector<Ref<GameObject>>& copies = pooledObjectsList[kind];
    const auto n = static_cast<std::int32_t>(copies.size());
    const std::int32_t p = positions[kind];
    // With 4 copies and position 2 this visits slots 3, 0 and 1. With no copies or just one the
    // loop does not run, and the request goes straight to the growth below.
    for (std::int32_t i = p + 1; i < p + n; ++i) {
        const std::int32_t slot = i % n;
        GameObject* copy = copies[slot].get();  // a copy someone destroyed counts as in use
        if (copy && !copy->activeInHierarchy()) {
            positions[kind] = slot;
            return copy;
        }
    }
    if (!itemsToPool[kind].shouldExpand) return nullptr;
    GameObject& grown = makeCopy(itemsToPool[kind]);
    // The new copy joins the end of the ring, so later scans reach it like the others.
    copies.emplace_back(&grown);
    return &grown;
}

// The reference points into pooledObjectsList, so do not hold it across AddObject(), which may
// move the lists.
const std::vector<Ref<GameObject>>& ObjectPooler::GetAllPooledObjects(std::int32_t index) const {
    return pooledObjectsList[checkedKind(index)];
}

std::int32_t ObjectPooler::AddObject(GameObject* obj, std::int32_t amt, bool exp) {
    // Taken before the append, so it is the new kind's own index: with 3 kinds present, the new
    // one is 3.
    const auto index = static_cast<std::int32_t>(itemsToPool.size());
    itemsToPool.emplace_back(obj, amt, exp);
    build(itemsToPool.back());
    return index;
}

void ObjectPooler::checkSceneEntry(const ComponentEntryCheck& check) {
    const auto items = check.entry.find("itemsToPool");
    // An absent or non-array itemsToPool is passed over here without an error.
    if (items == check.entry.end() || !items->is_array()) return;
    for (std::size_t i = 0; i < items->size(); ++i) {
        const Json& item = (*items)[i];
        const std::string where = "field \"itemsToPool\"[" + std::to_string(i) + "]";
        const auto object = item.find("objectToPool");
        if (object == item.end() || object->is_null()) check.error(where + ".objectToPool: a kind needs a template to copy");
        const auto amount = item.find("amountToPool");
        if (amount != item.end() && amount->is_number() && amount->get<double>() < 0)
            check.error(where + ".amountToPool: expected 0 or more copies, got " + amount->dump());
    }
}

void ObjectPooler::describe(TypeBuilder<ObjectPooler>& t) { t.field("itemsToPool", &ObjectPooler::itemsToPool); }

}  // namespace railhop
