import QtQuick
import Lumavert.Ui

// Three shimmering lines in place of an answer that is being made.
Column {
    id: lines

    objectName: "thinkingLines"
    spacing: 9
    topPadding: 4
    bottomPadding: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: "Thinking"

    Repeater {
        model: [1.0, 0.92, 0.6]
        delegate: Rectangle {
            required property real modelData
            width: lines.width * modelData
            height: 9
            radius: 4.5
            color: Tokens.floatingInk(0.12)
            Shimmer {
                anchors.fill: parent
                active: true
            }
        }
    }
}
