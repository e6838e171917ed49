// The ids of the module's dialog resources and of the controls their procedures address.
// Control ids are per template: the same number names different controls in different
// templates (3086 is the Flush Cache button of the Cache rollout and the frame text of the
// Statistics rollout).
#pragma once

// Templates.
enum QuillstreamDialogId : int {
    IDD_PARAMETERS = 180,
    IDD_STATISTICS = 191,
    IDD_CACHE = 192,
    IDD_FLUSH_CACHE = 189,
    IDD_FILL_CACHE = 197,
    IDD_ADAPTIVE = 205,
    IDD_FILE_SUMMARY = 212,
};

// Controls every dialog has.
enum CommonControlId : int {
    IDC_OK = 1,
    IDC_CANCEL = 2,
};

// Parameters rollout (180): what its procedure drives; the bound controls are named by the
// parameter block.
enum ParametersControlId : int {
    IDC_IN_TYPE = 3090,
    IDC_OUT_TYPE = 3091,
    IDC_PARAM_NOTES = 3099,
};

// Cache rollout (192).
enum CacheControlId : int {
    IDC_LOAD = 3081,
    IDC_RELOAD = 3095,
    IDC_FLUSH_CACHE = 3086,
    IDC_FILL_CACHE = 3093,
    IDC_KEEP_HANDLE = 3102,
    IDC_MAINTAIN_FRAME_RATE = 3103,
    IDC_FILE_NAME = 3091,
    IDC_MESH_NAME = 3089,
    IDC_ARTIST = 3087,
    IDC_PROJECT = 3088,
    IDC_NOTES = 3099,
    IDC_MEMORY = 3097,
};

// Statistics rollout (191).
enum StatisticsControlId : int {
    IDC_STATS_TEXT = 3083,
    IDC_FRAME_TEXT = 3086,
};

// Fill Cache (197) and Flush Cache (189) dialogs.
enum FillFlushControlId : int {
    IDC_ENTIRE_CACHE = 3113,
    IDC_FRAMES = 3114,     // "Only Frames:" / "All but frames:"
    IDC_SUBFRAMES = 3115,  // check box "Include Subframes" / radio "Only subframes"
    IDC_START_EDIT = 3116,
    IDC_START_SPINNER = 3117,
    IDC_END_EDIT = 3118,
    IDC_END_SPINNER = 3119,
};

// File summary panel (212) of the open dialog.
enum FileSummaryControlId : int {
    IDC_SUMMARY_FRAMES = 3114,
    IDC_SUMMARY_SIZE = 3092,
    IDC_SUMMARY_VERSION = 3078,
    IDC_SUMMARY_MESH_NAME = 3089,
    IDC_SUMMARY_ARTIST = 3087,
    IDC_SUMMARY_PROJECT = 3088,
    IDC_SUMMARY_NOTES = 3090,
};
