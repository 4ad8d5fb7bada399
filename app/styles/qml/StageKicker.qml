import QtQuick
import Lumavert.Ui
import Lumavert.App

// The small upper-case line above a story's headline.
Text {
    property string kicker

    text: kicker.toUpperCase()
    textFormat: Text.PlainText
    font.family: Typography.sized(11, Font.DemiBold).family
    font.pixelSize: 11
    font.weight: Font.DemiBold
    font.letterSpacing: 0.8
    color: IntroStage.stageMuted
}
