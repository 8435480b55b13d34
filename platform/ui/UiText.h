#pragma once
// A text label over its rectangle. Rich text: <color=#RRGGBB>...</color> and
// <color=name>...</color>.
#include <string>

#include "platform/math/Color.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"

namespace platform {

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

inline const EnumNameList& EnumNames(TextAlign) {
  // The numbers must match the enumerators' positions, so reordering TextAlign means renumbering
  // here: MiddleRight is the sixth name and has value 5.
  static const EnumNameList names{{"UpperLeft", 0},   {"UpperCenter", 1},  {"UpperRight", 2},
                                  {"MiddleLeft", 3},  {"MiddleCenter", 4}, {"MiddleRight", 5},
                                  {"LowerLeft", 6},   {"LowerCenter", 7},  {"LowerRight", 8}};
  return names;
}

class UiText : public Component {
 public:
  std::string Text;
  // When set, Text is this key's text in the run's language (platform/ui/Strings.h), from
  // the label's Awake on and whenever the language changes.
  std::string TextKey;
  float FontSize = 32;  // canvas units
  platform::Color Tint = platform::Color::White();
  TextAlign Alignment = TextAlign::MiddleCenter;
  // When false, tags are not parsed and the whole string is one run in Tint.
  bool RichText = true;

  static void Describe(Fields<UiText>& f) {
    f.Field("Text", &UiText::Text)
        .Field("TextKey", &UiText::TextKey)
        .Field("FontSize", &UiText::FontSize)
        .Field("Color", &UiText::Tint)
        .Field("Alignment", &UiText::Alignment)
        .Field("RichText", &UiText::RichText);
  }
  void Awake() override;
};

}  // namespace platform
