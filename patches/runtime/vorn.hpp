// Everything a generated patcher includes: the boundary classes, lists, data references,
// logger, random generator, rounding and the shared mechanics of generated classes.
#pragma once

#include "runtime/block_state.hpp"
#include "runtime/data_ref.hpp"
#include "runtime/interfaces.hpp"
#include "runtime/list.hpp"
#include "runtime/log.hpp"
#include "runtime/math.hpp"
#include "runtime/parameters.hpp"
#include "runtime/patcher_core.hpp"
#include "runtime/patcher_tables.hpp"
#include "runtime/presets.hpp"
#include "runtime/random.hpp"
#include "runtime/section_patcher.hpp"
#include "runtime/string.hpp"
#include "runtime/tags.hpp"
#include "runtime/top_patcher.hpp"
#include "runtime/types.hpp"
