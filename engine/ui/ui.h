#pragma once
// Every UI data component.
#include "engine/ui/active_toggle.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
