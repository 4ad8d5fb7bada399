import QtQuick
import Lumavert.Ui
import "parts" as G

G.Page {
    title: "Appearance rows"

    Rectangle {
        width: 460
        height: rows.height
        radius: 12
        color: Tokens.surface
        border.width: 0.5
        border.color: Tokens.hairline

        AppearanceRows {
            id: rows
            width: 460
        }
    }
}
