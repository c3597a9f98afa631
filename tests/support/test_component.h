#pragma once
// A component that exists only in a test or benchmark program. Product components are named in
// their layer's list of types; these register themselves as the program starts, with the same
// table as HS_COMPONENT:
//
//   HS_TEST_COMPONENT_NAMED(Probe, "FrameOrderProbe") {
//       t.field("label", &Probe::label);
//   }
#include "engine/core/reflection.h"

#define HS_TEST_COMPONENT_NAMED(Type, Name)                                             \
    static void hs_reflect_##Type(::hs::TypeBuilder<Type>& t);                          \
    [[maybe_unused]] static const bool hs_registered_##Type =                           \
        (::hs::detail::ComponentTable<Type>::Register(Name, &hs_reflect_##Type), true); \
    static void hs_reflect_##Type([[maybe_unused]] ::hs::TypeBuilder<Type>& t)
#define HS_TEST_COMPONENT(Type) HS_TEST_COMPONENT_NAMED(Type, #Type)
