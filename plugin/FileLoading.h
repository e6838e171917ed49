// Loading an object's cache file when a scene is opened (or a reload is asked for): a file
// that moved is found through the host's asset folders and reported as remapped, one that is
// gone is recorded as missing; then every object of the cache gets its path and information
// texts.
#pragma once

#include "cachefile/Format.h"
#include "host/WinTypes.h"

class CacheLink;
class ZirudadaVozaraObject;

// Loads a cache file for the object: one the user chooses in the open dialog, or with `reload`
// the file named by "filename" again (found through the asset folders as a scene load finds
// it), through the registry's shared load (`separate`: into a cache of the object's own;
// otherwise every object of the cache goes with the file). A file that fails changes nothing.
// Failures are shown on `ownerWindow`; without one nothing is shown. Non-zero on success.
int LoadFromDialog(CacheLink& link, HWND ownerWindow, hmf::InfoBlock* info, int reload,
                   int separate, int maintainFrameRate);
// Loads the file named by the object's "filename" into its cache through the registry's
// shared load, keeping the stored path. A file that cannot be read leaves the object on an
// empty cache under that name and every other object as it was. `sceneLoading`: a scene is
// being opened or merged, whose Missing Files dialog lists a file that is gone. Non-zero on
// success.
int ReloadFromScene(CacheLink& link, hmf::InfoBlock* info, int maintainFrameRate,
                    bool sceneLoading = false);
// Gives every object of the link's cache the cache's path, the file's information texts and
// new spans, and has each rebuild its mesh from the cache as it now is.
void ShareLoadedFile(CacheLink& link, const hmf::InfoBlock* info);
// Copies the information texts into the object's parameters where they differ.
void ApplyFileInfo(ZirudadaVozaraObject& object, const hmf::InfoBlock* info);
