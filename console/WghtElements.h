#pragma once

#include "DisplayElement.h"

namespace ormik {

using StatusBarPanels = StatusBar;

// The window's controls that the console logic drives, under their layout names, each
// written once here: X(kind, name), the kind saying how the window shows it (Panel, Label or
// Edit). The bundle below, the window's own controls, the fakes and the tests are all made
// from this list, in its order.
#define ORMIK_FORM_ELEMENTS(X)            \
  X(Panel, WeightWPanel)                  \
  X(Panel, WeightSPanel)                  \
  X(Panel, WeightSsPanel)                 \
  X(Panel, WeightHeadPanel)               \
  X(Panel, InfHeadPanel)                  \
  X(Panel, InfPanel)                      \
  X(Label, AvarTrmnlLabel)                \
  X(Panel, WghtParamDesignedCleanPanel)   \
  X(Panel, WghtParamDesignedCleanSsPanel) \
  X(Panel, WghtParamDesignedInPanel)      \
  X(Panel, WghtParamDesignedOutPanel)     \
  X(Panel, WghtParamDesignedMinPanel)     \
  X(Panel, WghtParamDesignedDozaPanel)    \
  X(Panel, WghtParamDesignedMaxPanel)     \
  X(Panel, WghtParamMinPanel)             \
  X(Panel, WghtParamDozaPanel)            \
  X(Panel, WghtParamMaxPanel)             \
  X(Edit, WghtParamEdit)                  \
  X(Label, LookLabel)

// The window is built elsewhere and handed over as this bundle.
struct WghtElements {
#define ORMIK_ELEMENT_REFERENCE(kind, name) DisplayElement& name;
  ORMIK_FORM_ELEMENTS(ORMIK_ELEMENT_REFERENCE)
#undef ORMIK_ELEMENT_REFERENCE
  StatusBarPanels& StatusBar;
};

}  // namespace ormik
