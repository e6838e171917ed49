// Opening untrusted scene files.
#include "SceneFuzzBody.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/core/Host.h"
#include "plugin/Module.h"
#include "plugin/ZirudadaVozaraClassDesc.h"

void FuzzSceneBytes(const std::uint8_t* data, std::size_t size) {
    hostcore::Host& host = hostcore::Host::Get();
    host.ClearOutputs();
    // Files a scene names and cannot find go to the log, not to a list that grows.
    host.SetQuietMode(true);
    StartModule();
    hostcore::Scene& scene = host.GetScene();
    scene.RegisterClass(GetZirudadaVozaraDesc());

    std::wstring error;
    if (scene.OpenBytes(data, size, error)) {
        const std::vector<std::uint8_t> saved = scene.SaveBytes();
        if (!scene.OpenBytes(saved.data(), saved.size(), error)) {
            std::fprintf(stderr, "a scene that opened does not open again once saved\n");
            std::abort();
        }
    }
    scene.Clear();
    host.ClearOutputs();
}
