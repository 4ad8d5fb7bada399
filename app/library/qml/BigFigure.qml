import QtQuick
import Lumavert.Ui

// A figure of the week panel: numbers at the size, units at half of it, digits each in a cell of
// the widest digit's width so that figures do not jitter as they change.
Row {
    id: figure

    // The formatted figure ("1,234", "1 h 5 m") and its runs from the panel's model.
    property string text
    property var runs: []
    property string unit
    property real size: 30

    Accessible.role: Accessible.StaticText
    Accessible.name: unit !== "" ? text + " " + unit : text

    FontMetrics {
        id: numberMetrics
        font: Typography.sized(figure.size, Font.DemiBold)
    }
    // Every run sits on the numbers' baseline.
    readonly property real baselineY: numberMetrics.ascent
    readonly property real digitWidth: {
        let widest = 0
        for (let d = 0; d < 10; ++d)
            widest = Math.max(widest, numberMetrics.advanceWidth(String(d)))
        return widest
    }

    Repeater {
        model: figure.runs
        Row {
            id: run
            required property var modelData
            required property int index
            // A thin space before a unit, and an ordinary one after it unless it is the last run.
            Text {
                visible: !run.modelData.number
                text: "\u2009" + run.modelData.text + (run.index < figure.runs.length - 1 ? " " : "")
                textFormat: Text.PlainText
                font: Typography.sized(figure.size / 2, Font.DemiBold)
                color: Tokens.ink2
                y: figure.baselineY - baselineOffset
            }
            Repeater {
                model: run.modelData.number ? run.modelData.text.split("") : []
                Text {
                    required property string modelData
                    readonly property bool digit: modelData >= "0" && modelData <= "9"
                    width: digit ? figure.digitWidth : implicitWidth
                    horizontalAlignment: Text.AlignHCenter
                    text: modelData
                    textFormat: Text.PlainText
                    font: numberMetrics.font
                    color: Tokens.ink
                    y: figure.baselineY - baselineOffset
                }
            }
        }
    }
    Text {
        visible: figure.unit !== ""
        text: " " + figure.unit
        textFormat: Text.PlainText
        font: Typography.sized(figure.size / 2, Font.DemiBold)
        color: Tokens.ink2
        y: figure.baselineY - baselineOffset
    }
}
