// The library's one creation procedure: a new object is placed with a click and sized by a
// drag ("radius" follows the distance dragged; Control turns it to the drag's direction).
#pragma once

#include "host/Object.h"
#include "host/Point3.h"
#include "host/Viewport.h"

class ZirudadaVozaraObject;

class ZirudadaVozaraObjCreateCallBack : public CreateMouseCallBack {
public:
    int proc(ViewExp* vpt, int msg, int point, int flags, IPoint2 m, Matrix3& mat) override;
    void SetObj(ZirudadaVozaraObject* obj) { ob_ = obj; }

private:
    IPoint2 sp0_;
    ZirudadaVozaraObject* ob_ = nullptr;
    Point3 p0_;
};

// The single instance, pointed at the object being created.
ZirudadaVozaraObjCreateCallBack& ZirudadaVozaraCreateCallBack();
