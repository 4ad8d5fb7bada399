import QtQuick
import Lumavert.Ui
import Lumavert.App

// One transcript line of the stage: its time, the speaker (only when the piece has several) and
// the text, right-aligned when it reads right to left.
Item {
    id: line

    // `time`, `speaker`, `text` and `rightToLeft`.
    property var segment: ({})
    property var speakers: []
    readonly property bool chip: speakers.length >= 2
    readonly property color speakerColor: (Tokens.aiColors, StageMotions.speakerColor(segment.speaker || "", speakers, Tokens.ink))

    implicitHeight: Math.max(timeLabel.implicitHeight, body.implicitHeight) + 14

    Text {
        id: timeLabel
        objectName: "lineTime"
        y: 7 + body.baselineOffset - baselineOffset
        width: 44
        text: line.segment.time || ""
        textFormat: Text.PlainText
        font: Typography.sized(12, Font.Normal)
        color: Tokens.ink3
    }
    Row {
        id: speakerChip
        objectName: "lineSpeaker"
        visible: line.chip
        x: 56
        y: 7 + body.baselineOffset - name.baselineOffset
        width: 96
        spacing: 6
        Rectangle {
            anchors.verticalCenter: name.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: line.speakerColor
        }
        Text {
            id: name
            width: 84
            text: line.segment.speaker || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Typography.sized(12, Font.DemiBold)
            color: line.speakerColor
        }
    }
    Text {
        id: body
        objectName: "lineText"
        x: line.chip ? 56 + 96 + 12 : 56
        y: 7
        width: line.width - x
        text: line.segment.text || ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: line.segment.rightToLeft ? Text.AlignRight : Text.AlignLeft
        lineHeightMode: Text.FixedHeight
        lineHeight: fontInfo.pixelSize * 1.2 + 3
        font: Typography.sized(14, Font.Normal)
        color: Tokens.ink
    }
}
