// The host's value types, shared by parameter blocks and published functions. An index is
// 1-based in scripts; the script host delivers it 0-based.
#pragma once

enum ParamType2 {
    TYPE_FLOAT,
    TYPE_INT,
    TYPE_BOOL,
    TYPE_STRING,
    TYPE_TIMEVALUE,
    TYPE_INODE_TAB,
    TYPE_INODE,
    TYPE_INDEX,
    TYPE_VOID,
};
