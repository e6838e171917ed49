// The object's answer to the diagnostics interface.
#pragma once

#include <memory>

class IQuillstreamDiagnostics;
class ZirudadaVozaraObject;

std::unique_ptr<IQuillstreamDiagnostics> MakeDiagnostics(ZirudadaVozaraObject& object);
