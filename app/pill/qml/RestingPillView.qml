import QtQuick
import Lumavert.Ui

// The resting pill: a small dark bar that opens into a toolbar of four buttons while the pointer
// stays on it, with a hint naming the button under the pointer. Timers and titles are the
// RestingPill object's; this file only lays them out.
Item {
    id: resting

    required property QtObject pill
    readonly property bool expanded: pill.expanded
    readonly property bool reduceMotion: Theme.reduceMotion
    readonly property var items: ["dictate", "writing", "meeting", "ask"]

    // What the window must take clicks on: the hover region, and the hint while it shows.
    readonly property rect inputRect: drawnRect()
    // What is painted, each piece with its corner radius, in the frame's coordinates: the bar,
    // and the hint while it shows. Where no compositor runs the window is cut to these; the
    // larger hover region would show as a black box around the thin bar. Read from where the
    // pieces are laid out, so the cut follows whatever moves them.
    readonly property var paintedShapes: {
        const shapes = [{ x: barBox.x + bar.x, y: barBox.y + bar.y, width: bar.width,
            height: bar.height, radius: bar.height / 2 }]
        if (hint.visible && hint.width > 0 && hint.height > 0)
            shapes.push({ x: hintSlot.x + hint.x, y: hintSlot.y + hint.y, width: hint.width,
                height: hint.height, radius: hint.height / 2 })
        return shapes
    }

    width: 220
    height: 76

    function drawnRect() {
        const region = Qt.rect(barBox.x + bar.x + hitRegion.x, barBox.y + bar.y + hitRegion.y,
            hitRegion.width, hitRegion.height)
        if (!hint.visible || hint.width <= 0 || hint.height <= 0)
            return region
        const label = Qt.rect(hintSlot.x + hint.x, hintSlot.y + hint.y, hint.width, hint.height)
        const left = Math.min(region.x, label.x), top = Math.min(region.y, label.y)
        return Qt.rect(left, top, Math.max(region.x + region.width, label.x + label.width) - left,
            Math.max(region.y + region.height, label.y + label.height) - top)
    }

    // The bar's box at the bottom centre and the hint's slot 6 pt above it, each centred on
    // its own: a hint wider than the bar must never move the buttons under the pointer. The
    // bar grows and shrinks about its bottom edge.
    Item {
        id: barBox
        width: 150
        height: 36
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter

        Rectangle {
            id: bar
            objectName: "restingBar"
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: resting.expanded ? 150 : 40
            height: resting.expanded ? 36 : 8
            radius: height / 2
            color: Qt.rgba(0.11, 0.11, 0.11, 0.94)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.55)
            opacity: resting.expanded ? 1 : 0.8
            Behavior on width { NumberAnimation { duration: resting.reduceMotion ? 150 : 340; easing.type: resting.reduceMotion ? Easing.InOutQuad : Easing.OutBack; easing.overshoot: 0.8 } }
            Behavior on height { NumberAnimation { duration: resting.reduceMotion ? 150 : 340; easing.type: resting.reduceMotion ? Easing.InOutQuad : Easing.OutBack; easing.overshoot: 0.8 } }

            Accessible.role: resting.expanded ? Accessible.ToolBar : Accessible.Button
            Accessible.name: resting.pill.accessibilityLabel
            Accessible.onPressAction: resting.pill.accessibilityActivated()

            // The hover and click region reaches beyond the thin bar, so it is easy to hit.
            MouseArea {
                id: hitRegion
                objectName: "restingHitRegion"
                readonly property real grow: resting.expanded ? 1.08 : 2.6
                anchors.centerIn: parent
                width: bar.width * grow
                height: bar.height * grow
                hoverEnabled: true
                onEntered: resting.pill.pointerEntered()
                onExited: resting.pill.pointerExited()
                onClicked: {
                    if (!resting.expanded)
                        resting.pill.barClicked()
                }
                // Inside the region, so the bar stays hovered while the pointer is on a button.
                Row {
                    objectName: "toolbarRow"
                    anchors.centerIn: parent
                    spacing: 4
                    enabled: resting.expanded
                    opacity: resting.expanded ? 1 : 0
                    scale: resting.expanded ? 1 : 0.85
                    Behavior on opacity { NumberAnimation { duration: resting.reduceMotion ? 150 : (resting.expanded ? 200 : 80) } }
                    Behavior on scale { NumberAnimation { duration: resting.reduceMotion ? 150 : (resting.expanded ? 200 : 80) } }

                    Repeater {
                        model: resting.items
                        Item {
                            id: button
                            required property string modelData
                            readonly property string symbol: resting.pill.symbolFor(modelData)
                            objectName: "toolbar-" + modelData
                            width: 32
                            height: 28
                            Accessible.role: Accessible.Button
                            Accessible.name: resting.pill.titleFor(modelData)
                            Accessible.onPressAction: resting.pill.itemClicked(modelData)
                            Rectangle {
                                anchors.fill: parent
                                radius: height / 2
                                color: Qt.rgba(1, 1, 1, 0.14)
                                opacity: resting.pill.hovered === button.modelData ? 1 : 0
                            }
                            Icon {
                                objectName: "symbol-" + button.modelData
                                anchors.centerIn: parent
                                name: button.symbol
                                size: 14
                                // The dark appearance's red, (255, 117, 109), marks a running recording.
                                color: button.symbol === "stop.circle.fill" ? Tokens.named("danger", true) : Qt.rgba(1, 1, 1, 0.92)
                            }
                            MouseArea {
                                anchors.fill: parent
                                hoverEnabled: true
                                onEntered: resting.pill.itemEntered(button.modelData)
                                onExited: resting.pill.itemExited(button.modelData)
                                onClicked: resting.pill.itemClicked(button.modelData)
                            }
                        }
                    }
                }
            }

        }
    }

    Item {
        id: hintSlot
        width: hint.width
        height: 24
        anchors.bottom: barBox.top
        anchors.bottomMargin: 6
        anchors.horizontalCenter: parent.horizontalCenter
        GlassSurface {
            id: hint
            objectName: "restingHint"
            anchors.centerIn: parent
            width: hintText.implicitWidth + 20
            height: hintText.implicitHeight + 10
            glassStyle: "pill"
            radius: -1
            visible: opacity > 0
            opacity: resting.pill.hintShown ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
            Text {
                id: hintText
                anchors.centerIn: parent
                text: resting.pill.hintText
                textFormat: Text.PlainText
                font.family: Typography.captionMedium.family
                font.weight: Font.Medium
                font.pixelSize: 11
                color: Tokens.floatingInk(0.92)
            }
        }
    }
}
