// The ids of the object's parameter block: every part of the library reads and writes
// parameters by these. Header only and free of dependencies so that lower layers can use it.
#pragma once

// The block and its rollouts.
enum QuillstreamBlockId : short {
    quillstream_params = 0,
};

enum QuillstreamMapId : short {
    map_parameters = 0,
    map_adaptive = 1,
    map_nodes = 2,  // named by parameters, carried by no rollout
    map_cache = 3,
    map_about = 4,
    map_statistics = 5,
};

// Parameter ids, named after the parameters' internal names. Ids 4, 6, 7, 8, 18, 19, 27,
// 28, 36 and 51 to 54 are unused and must stay so: scenes store values by id.
enum QuillstreamParamId : short {
    pb_radius = 0,
    pb_showGizmo = 1,
    pb_showCache = 2,
    pb_showLabel = 3,
    pb_nodeList = 5,
    pb_samples = 9,
    pb_timeType = 10,
    pb_frameOffset = 11,
    pb_frameTrackview = 12,
    pb_strengthType = 13,
    pb_strength = 14,
    pb_inType = 15,
    pb_outType = 16,
    pb_filename = 17,
    pb_artist = 20,
    pb_project = 21,
    pb_meshname = 22,
    pb_notes = 23,
    pb_interpolateViewport = 24,
    pb_interpolateRender = 25,
    pb_renderCache = 26,
    pb_useViewport = 29,
    pb_hideBirth = 30,
    pb_hideDeath = 31,
    pb_keepHandle = 32,
    pb_showEveryNFrames = 33,
    pb_useAllPFEvents = 34,
    pb_pfEventList = 35,
    pb_selectedAdaptiveType = 37,
    pb_selectedDrawTime = 38,
    pb_selectedFaces = 39,
    pb_selectedMax = 40,
    pb_selectedVerts = 41,
    pb_nonselectedAdaptiveType = 42,
    pb_nonselectedDrawTime = 43,
    pb_nonselectedFaces = 44,
    pb_nonselectedMax = 45,
    pb_nonselectedVerts = 46,
    pb_playbbackAdaptiveType = 47,
    pb_playbackFaces = 48,
    pb_playbackMax = 49,
    pb_playbackVerts = 50,
    pb_useSelectedNon = 55,
    pb_useSelectedPlayback = 56,
    pb_maintainFrameRate = 57,
    pb_frameScale = 58,
};

// The highest id in use.
constexpr short pb_lastParamId = pb_frameScale;
