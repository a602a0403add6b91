#pragma once
// The one application the Android entry creates on the first surface.
//
// Declared here, defined by whatever links the entry points: the game's
// library (returning a new GameApplication), or a test. The entry calls it
// once per process; the application lives until the process ends.
//
//   eng::Application* lunettaCreateApplication() { return new GameApplication(); }

namespace eng {
class Application;
}

eng::Application* lunettaCreateApplication();
