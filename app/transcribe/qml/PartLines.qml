import QtQuick

// The lines of one transcribed piece, as the stage shows it; replaced as a whole by the next.
Column {
    id: part

    // From the stage's `shownLines` and `shownSpeakers`.
    property var lines: []
    property var speakers: []

    Repeater {
        model: part.lines
        LiveLine {
            width: part.width
            segment: modelData
            speakers: part.speakers
        }
    }
}
