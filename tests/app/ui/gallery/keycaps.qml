import QtQuick
import Lumavert.Ui
import "parts" as G

G.Page {
    title: "Keycaps, headings and the brand mark"

    G.Row {
        label: "Keycaps: small, pressed, large, large pressed"
        Keycap { label: "fn" }
        Keycap { label: "Ctrl" }
        Keycap { label: "K" }
        Keycap { label: "K"; pressed: true }
        Keycap { label: "Ctrl"; large: true }
        Keycap { label: "Ctrl"; large: true; pressed: true }
    }
    Item {
        width: 420
        height: header.height

        PageHeader {
            id: header
            width: 420
            title: "Dictionary"
            subtitle: "Words and names, spelled the way you want them."
            keys: ["Ctrl", "D"]
        }
    }
    Item {
        width: 300
        height: single.height

        PageHeader {
            id: single
            width: 300
            singleLine: true
            title: "A title far too long to stay on one line"
        }
    }
    SectionLabel { width: 420; text: "Section label" }
    AccentHeadline { width: 420; text: "Talk, and Lumavert types it"; accentWord: "types"; size: 28 }
    G.Row {
        label: "Brand mark: gradient, in a colour, small"
        LumavertMark { size: 48 }
        LumavertMark { size: 48; color: Tokens.ink }
        LumavertMark { size: 20 }
    }
}
