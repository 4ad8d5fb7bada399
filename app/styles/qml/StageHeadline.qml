import QtQuick
import Lumavert.Ui
import Lumavert.App

// A story's headline on the dark stage.
Text {
    property real size: 26

    textFormat: Text.PlainText
    font: Typography.sized(size, Font.Medium)
    color: IntroStage.stageInk
    lineHeightMode: Text.FixedHeight
    lineHeight: Math.ceil(size * 1.2) + 2
    wrapMode: Text.Wrap
}
