#pragma once
// Everything a game needs to run actions.
#include "engine/action/action.h"
#include "engine/action/action_ease.h"
#include "engine/action/action_instant.h"
#include "engine/action/action_interval.h"
#include "engine/action/action_manager.h"
