// Reference messages and the channels they name, as an object tells its dependents that it
// changed.
#pragma once

using RefMessage = unsigned int;
using PartID = unsigned int;
using RefResult = int;

constexpr RefMessage REFMSG_CHANGE = 0x50;
// The target is being deleted: dependents drop what they hold of it.
constexpr RefMessage REFMSG_TARGET_DELETED = 0x10;
// Marks every dependent, and with propagation theirs in turn, with A_DEPENDENCY_TEST: a caller
// clears the flag on a maker, sends this, and reads the flag to learn whether the maker
// depends on the sender.
constexpr RefMessage REFMSG_TEST_DEPENDENCY = 0x107;

constexpr PartID PART_TOPO = 1;
constexpr PartID PART_GEOM = 2;
constexpr PartID PART_TEXMAP = 4;
constexpr PartID PART_ALL = 0xFFFFFFFF;

constexpr RefResult REF_FAIL = 0;
constexpr RefResult REF_SUCCEED = 1;
constexpr RefResult REF_DONTCARE = 2;
