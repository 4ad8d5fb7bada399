import QtQuick
import Lumavert.Ui

// Twelve bars lit up to a signal level (0 to 1), in the palette's gradient. A bar changes at
// once: the level comes ten times a second, and a fade on each change kept the window drawing.
Row {
    id: meter

    property string label
    property real level: 0

    spacing: 6
    Accessible.role: Accessible.Indicator
    Accessible.name: label + " level"

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: meter.label
        textFormat: Text.PlainText
        font: Typography.sized(12, Font.DemiBold)
        color: Tokens.ink2
    }
    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Repeater {
            model: 12
            Rectangle {
                required property int index
                readonly property var stops: Tokens.aiColors
                objectName: "bar"
                property bool lit: meter.level > index / 12
                width: 3
                height: 12
                radius: 1.5
                color: lit && stops.length > 0
                    ? stops[Math.min(stops.length - 1, Math.round(index / 11 * (stops.length - 1)))]
                    : Tokens.hairline
            }
        }
    }
}
