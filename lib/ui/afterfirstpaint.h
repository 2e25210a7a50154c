#pragma once

#include <functional>

class QWidget;

// Runs `work` once, right after the window's first paint, or after `fallbackMs` if the window
// is not painted by then (minimised, covered). Slow start-up work such as opening the database
// then does not keep the window from appearing, and never waits for a window nobody sees.
void RunAfterFirstPaint(QWidget* window, std::function<void()> work, int fallbackMs = 1000);
