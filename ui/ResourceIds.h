// The ids of the module's dialog resources and of the controls their procedures address, read
// by both the C++ code and the resource script (ui/QuillstreamReader.rc), hence macros.
// Control ids are per template: the same number names different controls in different
// templates (3086 is the Flush Cache button of the Cache rollout and the frame text of the
// Statistics rollout).
#pragma once

// Templates.
#define IDD_PARAMETERS 180
#define IDD_ABOUT 182
#define IDD_FLUSH_CACHE 189
#define IDD_STATISTICS 191
#define IDD_CACHE 192
#define IDD_FILL_CACHE 197
#define IDD_MISSING_FILES 198
#define IDD_SUPPORT 201
#define IDD_ADAPTIVE 205
#define IDD_FILE_SUMMARY 212

// Labels nobody addresses.
#define IDC_STATIC (-1)

// Controls every dialog has.
#define IDC_OK 1
#define IDC_CANCEL 2

// Parameters rollout (180): what its procedure drives; the bound controls are named by the
// parameter block.
#define IDC_IN_TYPE 3090
#define IDC_OUT_TYPE 3091
#define IDC_PARAM_NOTES 3099

// About rollout (182).
#define IDC_ABOUT_VERSION 3078
#define IDC_ABOUT_SUPPORT 3079

// Cache rollout (192).
#define IDC_LOAD 3081
#define IDC_RELOAD 3095
#define IDC_FLUSH_CACHE 3086
#define IDC_FILL_CACHE 3093
#define IDC_KEEP_HANDLE 3102
#define IDC_MAINTAIN_FRAME_RATE 3103
#define IDC_FILE_NAME 3091
#define IDC_MESH_NAME 3089
#define IDC_ARTIST 3087
#define IDC_PROJECT 3088
#define IDC_NOTES 3099
#define IDC_MEMORY 3097

// Statistics rollout (191).
#define IDC_STATS_TEXT 3083
#define IDC_FRAME_TEXT 3086

// Fill Cache (197) and Flush Cache (189) dialogs.
#define IDC_ENTIRE_CACHE 3113
#define IDC_FRAMES 3114     // "Only Frames:" / "All but frames:"
#define IDC_SUBFRAMES 3115  // check box "Include Subframes" / radio "Only subframes"
#define IDC_START_EDIT 3116
#define IDC_START_SPINNER 3117
#define IDC_END_EDIT 3118
#define IDC_END_SPINNER 3119

// Missing Files dialog (198).
#define IDC_MISSING_FILES_LIST 3135

// Support dialog (201).
#define IDC_SUPPORT_MAIL 1081
#define IDC_SUPPORT_HOMEPAGE 3079
#define IDC_SUPPORT_HELPFILE 1152
#define IDC_SUPPORT_BUY 3095
#define IDC_SUPPORT_INFO 1119

// File summary panel (212) of the open dialog.
#define IDC_SUMMARY_FRAMES 3114
#define IDC_SUMMARY_SIZE 3092
#define IDC_SUMMARY_VERSION 3078
#define IDC_SUMMARY_MESH_NAME 3089
#define IDC_SUMMARY_ARTIST 3087
#define IDC_SUMMARY_PROJECT 3088
#define IDC_SUMMARY_NOTES 3090
