import QtQuick
import Lumavert.Ui

// The card shown while the notes are written: a turning spinner, the title and the step, and
// five skeleton bars that a highlight crosses from left to right. Under reduce motion nothing
// moves and the highlight rests outside the bars.
Rectangle {
    id: card

    property string step
    property bool turning: false
    property real phase: -1
    readonly property var widths: [0.4, 1.0, 0.9, 0.95, 0.6]

    implicitHeight: column.implicitHeight + 40
    radius: 12
    color: Tokens.surface
    border.width: 0.5
    border.color: Tokens.hairline

    Column {
        id: column
        x: 20
        y: 20
        width: card.width - 40
        spacing: 12

        Row {
            spacing: 12
            Canvas {
                id: spinner
                objectName: "notesSpinner"
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                rotation: 0
                property var stops: Tokens.aiColors
                onStopsChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    const gradient = ctx.createConicalGradient(10, 10, 0)
                    const n = stops.length
                    for (let i = 0; i < n; ++i)
                        gradient.addColorStop(i / n, stops[i])
                    if (n > 0)
                        gradient.addColorStop(1, stops[0])
                    ctx.lineWidth = 2.5
                    ctx.lineCap = "round"
                    ctx.strokeStyle = gradient
                    ctx.beginPath()
                    ctx.arc(10, 10, 8.75, 0, 2 * Math.PI * 0.72, false)
                    ctx.stroke()
                }
                RotationAnimation on rotation {
                    running: card.turning && card.visible
                    from: 0
                    to: 360
                    duration: 1100
                    loops: Animation.Infinite
                }
            }
            Column {
                spacing: 2
                Text {
                    text: "Preparing your notes"
                    textFormat: Text.PlainText
                    font: Typography.sized(16, Font.DemiBold)
                    color: Tokens.ink
                }
                Text {
                    objectName: "notesStep"
                    text: card.step
                    textFormat: Text.PlainText
                    font: Typography.sized(14, Font.Normal)
                    color: Tokens.ink2
                }
            }
        }
        Column {
            width: parent.width
            spacing: 12
            topPadding: 4
            Repeater {
                model: card.widths
                Item {
                    id: bar
                    width: parent.width
                    height: 8
                    readonly property real full: width
                    Rectangle {
                        id: capsule
                        width: modelData * bar.full
                        height: 8
                        radius: 4
                        color: Tokens.hairline
                        clip: true
                        Rectangle {
                            width: bar.full * 2
                            height: 8
                            x: (capsule.width - width) / 2 + bar.full * 2 * card.phase
                            gradient: Gradient {
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0.2; color: "transparent" }
                                GradientStop { position: 0.45; color: (Tokens.aiColors, Tokens.aiColor(0.68, 0.45)) }
                                GradientStop { position: 0.6; color: (Tokens.aiColors, Tokens.aiColor(1.0, 0.45)) }
                                GradientStop { position: 0.8; color: "transparent" }
                            }
                        }
                    }
                }
            }
        }
    }

    NumberAnimation on phase {
        running: card.turning && card.visible
        from: -1
        to: 1
        duration: 1700
        loops: Animation.Infinite
    }

    Component.onCompleted: turning = !Theme.reduceMotion
}
