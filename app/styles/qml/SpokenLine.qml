import QtQuick
import Lumavert.Ui
import Lumavert.App

// The spoken words, revealed segment by segment; the words the finished text drops are struck
// through and then closed up. Hidden segments keep their room, so revealed words never move.
Flow {
    id: line

    // Each {text, isCut}.
    property var segments: []
    property int shown: 0
    property bool struck: false
    property bool closed: false
    property real size: 20
    property bool rightToLeft: false

    spacing: 0
    layoutDirection: rightToLeft ? Qt.RightToLeft : Qt.LeftToRight
    Accessible.role: Accessible.StaticText
    Accessible.name: {
        let kept = ""
        for (let i = 0; i < segments.length; ++i)
            if (!segments[i].isCut)
                kept += segments[i].text
        return kept
    }

    Repeater {
        model: line.segments

        Text {
            objectName: "segment_" + index
            readonly property bool cut: modelData.isCut
            visible: !(cut && line.closed)
            opacity: index >= line.shown ? 0 : 1
            text: modelData.text
            textFormat: Text.PlainText
            font.family: Typography.sized(line.size, Font.Medium).family
            font.pixelSize: line.size
            font.weight: Font.Medium
            font.strikeout: cut && line.struck
            color: cut && line.struck ? Tokens.aiColor(0.33, 0.85) : IntroStage.stageMuted
            Accessible.ignored: true
        }
    }
}
