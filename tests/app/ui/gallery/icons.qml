import QtQuick
import Lumavert.Ui
import "parts" as G

G.Page {
    title: "Icons"

    G.Row {
        label: "checkmark, moon, moon.fill, pencil.and.scribble in ink, primary, danger"
        Repeater {
            model: ["checkmark", "moon", "moon.fill", "pencil.and.scribble"]
            Row {
                spacing: 6
                required property string modelData
                Icon { name: modelData; size: 20 }
                Icon { name: modelData; size: 20; color: Tokens.primary }
                Icon { name: modelData; size: 20; color: Tokens.danger }
            }
        }
    }
}
