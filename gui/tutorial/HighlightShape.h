#pragma once

namespace zelvar::gui {

// The shape of the hole that a tour step cuts into its dimming.
enum class HighlightShape { Rectangle, RoundedRectangle };

}  // namespace zelvar::gui
