#pragma once
// ObjectPooler: keeps inactive copies of templates, made once, and hands out an inactive one on
// request. Callers activate and place what they borrow and give it back by deactivating it;
// the copies stay children of the pooler's object and are never destroyed by a caller.
//
// Order of hand-out: per kind, the scan starts after the slot handed out last and goes round
// the ring, covering every slot but that one; so right after building, the first request gets
// slot 1. When every slot scanned is in use, a kind that may expand grows by one copy (which is
// handed out; the remembered slot stays); one that may not gives none.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class ObjectPooler : public Component {
public:
    /// One kind of pooled object. Items listed in the scene keep their values as written; the
    /// constructor (AddObject) raises the amount to at least 2.
    struct ObjectPoolItem {
        Ref<GameObject> objectToPool;  ///< the template copied
        std::int32_t amountToPool = 0; ///< copies made when the kind is built
        bool shouldExpand = true;      ///< may make one more copy when every copy is in use

        ObjectPoolItem() = default;
        ObjectPoolItem(GameObject* obj, std::int32_t amt, bool exp = true);
        static void describe(TypeBuilder<ObjectPoolItem>& t);
    };

    /// The scene's pool, set at creation.
    static ObjectPooler* SharedInstance;

    /// The kinds, set in the scene; a kind's index is its place in this list.
    std::vector<ObjectPoolItem> itemsToPool;
    /// The copies of each kind, at the kind's index.
    std::vector<std::vector<Ref<GameObject>>> pooledObjectsList;
    /// The list most recently built.
    std::vector<Ref<GameObject>> pooledObjects;
    /// Per kind, the slot handed out last (0 after building).
    std::vector<std::int32_t> positions;

    /// An inactive copy of kind `index`, or null when every copy is in use and the kind may not
    /// expand. `index` must be below the number of kinds (a caller's error otherwise: throws
    /// std::out_of_range).
    GameObject* GetPooledObject(std::int32_t index);
    /// Every copy of kind `index`, in slot order.
    const std::vector<Ref<GameObject>>& GetAllPooledObjects(std::int32_t index) const;
    /// Adds and builds a kind of `amt` copies (at least 2) of `obj`; returns its index.
    std::int32_t AddObject(GameObject* obj, std::int32_t amt, bool exp);

    /// Registers the pool and builds every kind of itemsToPool, in list order.
    void awake() override;
    void onDestroy() override;
    static void describe(TypeBuilder<ObjectPooler>& t);
    /// Scene rule for validate: every kind names its template, and its amount is not negative.
    static void checkSceneEntry(const ComponentEntryCheck& check);

private:
    void build(const ObjectPoolItem& item);
    GameObject& makeCopy(const ObjectPoolItem& item);
    std::size_t checkedKind(std::int32_t index) const;
};

}  // namespace railhop
