#pragma once
// For the engine's own worker threads (background work, the preloader's
// decoders).

namespace eng {

// Called first on a worker whose work can wait: the thread runs only on
// cores no other thread of the machine wants, so the game thread and the GL
// driver's threads are never late for it. On a busy machine it may not run
// for long, so nothing may block on its work without a way round it. Linux
// and Android only; elsewhere the thread keeps the game's priority.
void giveWayToTheGame();

}  // namespace eng
