import QtQuick
import Lumavert.Ui
import Lumavert.Shell

Rectangle {
    width: 800
    height: 160
    color: Tokens.canvas

    Column {
        x: 20
        y: 20
        spacing: 14

        Row {
            spacing: 12
            LibrarySearchField { prompt: "Search recordings"; width: 240 }
            LibrarySearchField { prompt: "Search recordings"; text: "standup notes"; width: 240 }
        }
        Row {
            spacing: 8
            FilterChip { title: "All"; on: true }
            FilterChip { title: "Meetings"; symbol: "person.2" }
            FilterChip { title: "Voice messages"; symbol: "waveform" }
            FilterChip { title: "A filter with a long title stays on one line" }
        }
        Row {
            spacing: 8
            QuietIconButton { symbol: "square.and.arrow.up"; label: "Share" }
            QuietIconButton { symbol: "doc.richtext"; label: "Save as PDF" }
            QuietIconButton { symbol: "magnifyingglass"; label: "Search" }
        }
    }
}
