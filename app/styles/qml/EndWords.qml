import QtQuick
import Lumavert.Ui
import Lumavert.App

// The closing words of a story: its headline, and a quieter line under it.
Column {
    id: words

    property string headline
    property string detail
    property bool shown: false

    spacing: 8
    opacity: shown ? 1 : 0
    transform: Translate { y: words.shown ? 0 : 10; Behavior on y { PageMotion {} } }
    Behavior on opacity { PageMotion {} }

    StageHeadline {
        width: words.width
        size: 26
        text: words.headline
    }
    Text {
        width: words.width
        visible: words.detail !== ""
        text: words.detail
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Typography.sized(15, Font.Normal)
        color: IntroStage.stageMuted
    }
}
