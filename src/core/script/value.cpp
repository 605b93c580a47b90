#include "core/script/value.h"

namespace script {

void FreeObj(Obj* o) {
    switch (o->kind) {
        case ObjKind::Str: delete static_cast<StrObj*>(o); break;
        case ObjKind::WStr: delete static_cast<WStrObj*>(o); break;
        case ObjKind::Agg: delete static_cast<AggObj*>(o); break;
        case ObjKind::Set: delete static_cast<SetObj*>(o); break;
        case ObjKind::Var: DeleteVariant(o); break;
    }
}

Slot MakeDefault(const Type* t) {
    Slot s;
    if (!t->IsAggregate()) return s;
    auto* a = new AggObj(t);
    if (t->kind == TypeKind::StaticArray) {
        a->elems.resize(static_cast<std::size_t>(t->count));
        if (t->elem->IsAggregate()) {
            for (Slot& e : a->elems) e = MakeDefault(t->elem);
        }
    } else if (t->kind == TypeKind::Record) {
        a->elems.resize(t->fields.size());
        for (std::size_t i = 0; i < t->fields.size(); ++i) a->elems[i] = MakeDefault(t->fields[i].type);
    }
    s.o = a;
    return s;
}

AggObj* CloneAgg(const AggObj* a) {
    auto* c = new AggObj(a->type);
    c->elems = a->elems;
    for (Slot& e : c->elems) {
        if (!e.o) continue;
        if (e.o->kind == ObjKind::Agg && static_cast<AggObj*>(e.o)->type->kind != TypeKind::DynArray) {
            e.o = CloneAgg(static_cast<AggObj*>(e.o));
        } else {
            Retain(e.o);
        }
    }
    return c;
}

void ResizeAgg(AggObj* a, std::int64_t n) {
    auto count = static_cast<std::size_t>(n);
    for (std::size_t i = count; i < a->elems.size(); ++i) Release(a->elems[i].o);
    std::size_t old = a->elems.size();
    a->elems.resize(count);
    if (a->type->elem->IsAggregate()) {
        for (std::size_t i = old; i < count; ++i) a->elems[i] = MakeDefault(a->type->elem);
    }
}

AggObj* UniqueAgg(Slot& s) {
    if (s.o->refs > 1) {
        AggObj* c = CloneAgg(static_cast<AggObj*>(s.o));
        Release(s.o);
        s.o = c;
    }
    return static_cast<AggObj*>(s.o);
}

StrObj* UniqueStr(Slot& s) {
    if (!s.o) {
        s.o = new StrObj();
    } else if (s.o->refs > 1) {
        auto* c = new StrObj(static_cast<StrObj*>(s.o)->s);
        Release(s.o);
        s.o = c;
    }
    return static_cast<StrObj*>(s.o);
}

SetObj* UniqueSet(Slot& s) {
    if (!s.o) {
        s.o = new SetObj();
    } else if (s.o->refs > 1) {
        auto* c = new SetObj();
        std::memcpy(c->bits, static_cast<SetObj*>(s.o)->bits, sizeof c->bits);
        Release(s.o);
        s.o = c;
    }
    return static_cast<SetObj*>(s.o);
}

WStrObj* UniqueWStr(Slot& s) {
    if (!s.o) {
        s.o = new WStrObj();
    } else if (s.o->refs > 1) {
        auto* c = new WStrObj(static_cast<WStrObj*>(s.o)->s);
        Release(s.o);
        s.o = c;
    }
    return static_cast<WStrObj*>(s.o);
}

}  // namespace script
