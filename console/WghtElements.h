#pragma once

#include "DisplayElement.h"

namespace ormik {

using StatusBarPanels = StatusBar;

// The window's controls that the console logic drives, under their layout names.
// The window is built elsewhere and handed over as this bundle.
struct WghtElements {
  DisplayElement& WeightWPanel;
  DisplayElement& WeightSPanel;
  DisplayElement& WeightSsPanel;
  DisplayElement& WeightHeadPanel;
  DisplayElement& InfHeadPanel;
  DisplayElement& InfPanel;
  DisplayElement& AvarTrmnlLabel;
  DisplayElement& WghtParamDesignedCleanPanel;
  DisplayElement& WghtParamDesignedCleanSsPanel;
  DisplayElement& WghtParamDesignedInPanel;
  DisplayElement& WghtParamDesignedOutPanel;
  DisplayElement& WghtParamDesignedMinPanel;
  DisplayElement& WghtParamDesignedDozaPanel;
  DisplayElement& WghtParamDesignedMaxPanel;
  DisplayElement& WghtParamMinPanel;
  DisplayElement& WghtParamDozaPanel;
  DisplayElement& WghtParamMaxPanel;
  DisplayElement& WghtParamEdit;
  DisplayElement& LookLabel;
  StatusBarPanels& StatusBar;
};

}  // namespace ormik
