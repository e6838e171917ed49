// Loading an object's cache file when a scene is opened (or a reload is asked for): a file
// that moved is found through the host's asset folders and reported as remapped, one that is
// gone is recorded as missing; then every object of the cache gets its path and information
// texts.
#pragma once

#include <string>

#include "cachefile/Format.h"
#include "host/WinTypes.h"
#include "registry/CacheRegistry.h"

class CacheHolder;
class ZirudadaVozaraObject;

// Loads a cache file for the object: one the user chooses in the open dialog (Join: every
// object of the cache goes with the file; Separate: into a cache of the object's own), or
// with Reload the file named by "filename" again (found through the asset folders as a scene
// load finds it), through its registry's shared load. A file that fails changes nothing.
// Failures are shown on `ownerWindow`; without one nothing is shown. Non-zero on success.
int LoadFromDialog(ZirudadaVozaraObject& object, HWND ownerWindow, hmf::InfoBlock* info,
                   SharedLoad::Mode mode, bool maintainFrameRate);
// Loads `path`, the object's "filename", into its cache through its registry's shared load,
// keeping the stored path. A file that cannot be read leaves the object on an empty cache
// under that name and every other object as it was. `sceneLoading`: a scene is being opened
// or merged, whose Missing Files dialog lists a file that is gone. Every object of the cache
// then rebuilds (ShareLoadedFile). Non-zero on success.
int ReloadFromScene(ZirudadaVozaraObject& object, const std::wstring& path, bool maintainFrameRate,
                    bool sceneLoading = false);
// Has every object of the object's cache take the cache as it now is (ApplyLoadedCache).
void ShareLoadedFile(ZirudadaVozaraObject& object, const hmf::InfoBlock* info);
// The object takes the cache's path, the file's information texts and new spans, and rebuilds its
// mesh from the cache, telling its dependents once.
void ApplyLoadedCache(ZirudadaVozaraObject& object, const CacheHolder* cache,
                      const hmf::InfoBlock* info);
// Copies the information texts into the object's parameters where they differ.
void ApplyFileInfo(ZirudadaVozaraObject& object, const hmf::InfoBlock* info);
