import QtQuick
import Lumavert.Ui
import "parts" as G

G.Page {
    title: "Colour tokens"

    Grid {
        columns: 4
        spacing: 12

        Repeater {
            model: ["primary", "primaryContainer", "onPrimaryContainer", "accent", "inkOnPrimary",
                "canvas", "surface", "group", "ink", "ink2", "ink3", "hairline", "selection",
                "success", "warning", "danger"]

            Row {
                spacing: 8

                Rectangle {
                    width: 32
                    height: 32
                    radius: 8
                    color: Tokens.named(modelData, Tokens.dark)
                    border.width: 0.5
                    border.color: Tokens.hairline
                }
                Text {
                    width: 120
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData
                    textFormat: Text.PlainText
                    font: Typography.caption
                    color: Tokens.ink
                }
            }
        }
    }
    G.Row {
        label: "levelFill 0 to 4"

        Repeater {
            model: 5

            Rectangle {
                width: 28
                height: 28
                radius: 6
                color: Tokens.levelFill(index)
            }
        }
    }
    G.Row {
        label: "AI gradient"

        Repeater {
            model: 11

            Rectangle {
                width: 24
                height: 24
                radius: 12
                color: Tokens.aiColor(index / 10, 1)
            }
        }
    }
}
