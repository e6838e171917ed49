// Reference messages and the channels they name, as an object tells its dependents that it
// changed.
#pragma once

using RefMessage = unsigned int;
using PartID = unsigned int;

constexpr RefMessage REFMSG_CHANGE = 0x50;

constexpr PartID PART_TOPO = 1;
constexpr PartID PART_GEOM = 2;
