#pragma once
// How scene files read and write a PhysicsField: for the source files that describe one.
#include "platform/core/field_codecs.h"
#include "platform/physics/physics_field.h"

namespace railhop {

/// Scene files read and write a PhysicsField like its value.
template <class T>
struct FieldCodec<PhysicsField<T>> {
    static const char* kind() { return FieldCodec<T>::kind(); }
    static void check(const Json& v, FieldChecker& c) { FieldCodec<T>::check(v, c); }
    static void read(const Json& v, PhysicsField<T>& out, const FieldReader& r) {
        T value = out.value();
        FieldCodec<T>::read(v, value, r);
        out = value;
    }
    static void copy(const PhysicsField<T>& from, PhysicsField<T>& to, const FieldRemap& m) {
        T value = to.value();
        FieldCodec<T>::copy(from.value(), value, m);
        to = value;
    }
    static Json write(const PhysicsField<T>& v) { return FieldCodec<T>::write(v.value()); }
};

}  // namespace railhop
