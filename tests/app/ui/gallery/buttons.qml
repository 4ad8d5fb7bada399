import QtQuick
import Lumavert.Ui
import "parts" as G

G.Page {
    title: "Buttons"

    G.Row {
        label: "Filled: enabled, with symbol, disabled"
        PrimaryButton { text: "Continue" }
        PrimaryButton { text: "Done"; systemImage: "checkmark" }
        PrimaryButton { text: "Continue"; enabled: false }
    }
    G.Row {
        label: "Quiet: small, regular, large"
        QuietButton { text: "Copy"; controlSize: "small" }
        QuietButton { text: "Copy" }
        QuietButton { text: "Copy"; controlSize: "large" }
    }
    G.Row {
        label: "Quiet: destructive, disabled, destructive disabled"
        QuietButton { text: "Delete"; destructive: true }
        QuietButton { text: "Copy"; enabled: false }
        QuietButton { text: "Delete"; destructive: true; enabled: false }
    }
}
