/*
 * Feeds one shared member list into the type builder for whichever class is passed as A, so a
 * single place keeps the registered names in step. ReflectRival runs from top to bottom, data
 * fields first and operations after them, and its only branch is where ThirdSlide goes. It keeps
 * no state of its own; everything ends up in the builder the caller hands in.
 */
#pragma once
// The fields and operations both rivals register, in their declared order. The two orders
// differ in one place only: the first rival declares "ThirdSlide" after "SecondSlide", the
// second after "DropShoesPos2".
#include "engine/animation/full_body_ik.h"
#include "race/rival_racer.h"

namespace hs {

// Each value names the field that ThirdSlide directly follows in the builder's list.
enum class ThirdSlideField { AfterSecondSlide, AfterDropShoesPos2 };

// A must have every member named below, or the instantiation does not compile. The compiler checks
// the member pointers but not the strings, so renaming a member leaves its registered name
// unchanged, and a new member shared by the rivals has to be added to both classes.
template <class A>
void ReflectRival(TypeBuilder<A>& t, ThirdSlideField thirdSlide) {
    t.field("WayPoints", &A::WayPoints);
    t.field("WayPointIndex", &A::WayPointIndex);
    t.field("Shoe1", &A::Shoe1);
    t.field("Shoe2", &A::Shoe2);
    t.field("Gates", &A::Gates);
    t.field("GateIndex", &A::GateIndex);
    t.field("CollectHeels", &A::CollectHeels);
    t.field("AI_Girl", &A::AI_Girl);
    t.field("GateUnlocked", &A::GateUnlocked);
    t.field("Sliding", &A::Sliding);
    t.field("AI_HeelsCounter", &A::AI_HeelsCounter);
    t.field("TirggerGates", &A::TirggerGates);
    t.field("TriggerGateIndex", &A::TriggerGateIndex);
    t.field("TargetPositionsAI", &A::TargetPositionsAI);
    t.field("PositionIndex", &A::PositionIndex);
    t.field("Speed", &A::Speed);
    t.field("StartSlide_AI", &A::StartSlide_AI);
    t.field("StartSlideAI_Index", &A::StartSlideAI_Index);
    t.field("StartSlide", &A::StartSlide);
    t.field("ik_AI", &A::ik_AI);
    t.field("GateCounter", &A::GateCounter);
    t.field("FirstSlide", &A::FirstSlide);
    t.field("SecondSlide", &A::SecondSlide);
    // Exactly one of the two ThirdSlide conditions holds for a declared enum value, so the field
    // is registered once. AfterSecondSlide gives SecondSlide, ThirdSlide, AI_Holder;
    // AfterDropShoesPos2 gives DropShoesPos2, ThirdSlide, ShoesIncValue.
    if (thirdSlide == ThirdSlideField::AfterSecondSlide) t.field("ThirdSlide", &A::ThirdSlide);
    t.field("AI_Holder", &A::AI_Holder);
    t.field("CurrentScale", &A::CurrentScale);
    t.field("ScaleAt15", &A::ScaleAt15);
    t.field("WiningPoint_AI", &A::WiningPoint_AI);
    t.field("MoveTowardsFinalPos", &A::MoveTowardsFinalPos);
    t.field("CurrentShoeScale1", &A::CurrentShoeScale1);
    t.field("CurrentShoeScale2", &A::CurrentShoeScale2);
    t.field("DefaultShoeScale1", &A::DefaultShoeScale1);
    t.field("DefaultShoeScale2", &A::DefaultShoeScale2);
    t.field("FirstGateCleared", &A::FirstGateCleared);
    t.field("movementTime", &A::movementTime);
    t.field("movementTime2", &A::movementTime2);
    t.field("DropableShoes", &A::DropableShoes);
    t.field("DropShoesPos1", &A::DropShoesPos1);
    t.field("DropShoesPos2", &A::DropShoesPos2);
    if (thirdSlide == ThirdSlideField::AfterDropShoesPos2) t.field("ThirdSlide", &A::ThirdSlide);
    t.field("ShoesIncValue", &A::ShoesIncValue);
    t.field("HeelsToCollect1", &A::HeelsToCollect1);
    t.field("HeelsToCollect2", &A::HeelsToCollect2);
    t.field("HeelsToCollect3", &A::HeelsToCollect3);
    t.field("TwoSlidesLevel", &A::TwoSlidesLevel);
    t.field("ThreeSlidesLevel", &A::ThreeSlidesLevel);
    t.field("NavMeshActiveTime1", &A::NavMeshActiveTime1);
    t.field("NavMeshActiveTime2", &A::NavMeshActiveTime2);
    t.field("NavMeshActiveTime3", &A::NavMeshActiveTime3);
    t.field("SecondPlatIndex", &A::SecondPlatIndex);
    t.field("ThirdPlatIndex", &A::ThirdPlatIndex);
    t.field("FinalPosDistance", &A::FinalPosDistance);
    t.op("AI_Movement", &A::AI_Movement);
    t.op("ShowScaleAI", &A::ShowScaleAI);
    t.op("ActiveAi_NavMesh", &A::ActiveAi_NavMesh);
    t.op("DisableGateUnlocked", &A::DisableGateUnlocked);
    t.op("NextPlatform", &A::NextPlatform);
    t.op("LegsStrech", &A::LegsStrech);
    t.op("LegsDefault", &A::LegsDefault);
    t.op("SlideinScontrol_AI", &A::SlideinScontrol_AI);
    // ShowScalwDown yields a routine that has to be handed to StartRoutine on the same object, so
    // a lambda is registered instead of the member pointer.
    t.op("ShowScalwDown", [](A& a) { a.StartRoutine(a.ShowScalwDown()); });
    t.op("SecindSlideAI", &A::SecindSlideAI);
    t.op("ThirdSlideAI", &A::ThirdSlideAI);
    t.op("MoveTowardsSecondSlide", &A::MoveTowardsSecondSlide);
    t.op("MoveTowardsThirdSlide", &A::MoveTowardsThirdSlide);
    t.op("MoveToFinalPosition", &A::MoveToFinalPosition);
}

}  // namespace hs
