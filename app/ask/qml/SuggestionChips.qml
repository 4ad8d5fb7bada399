import QtQuick
import Lumavert.Ui

// Google Search's suggestions for a web answer, as chips that open the search in the browser.
// The suggestions' own HTML is never rendered: there is no web engine in the process.
Flow {
    id: suggestions

    property QtObject panel
    property var queries: []

    objectName: "searchSuggestions"
    spacing: 6
    opacity: 0.85
    visible: queries.length > 0

    Repeater {
        model: suggestions.queries
        delegate: Rectangle {
            id: suggestion
            required property string modelData
            objectName: "searchChip"
            width: Math.min(suggestions.width, row.implicitWidth + 16)
            height: 22
            radius: 11
            clip: true
            color: Tokens.floatingInk(Tokens.dark ? 0.12 : 0.08)
            border.width: 0.6
            border.color: Tokens.floatingInk(0.16)
            Accessible.role: Accessible.Link
            Accessible.name: "Search Google for " + modelData
            Accessible.onPressAction: suggestions.panel.openSearch(suggestion.modelData)
            activeFocusOnTab: true
            Keys.onSpacePressed: suggestions.panel.openSearch(suggestion.modelData)
            Keys.onReturnPressed: suggestions.panel.openSearch(suggestion.modelData)
            // Inside the edge: the chip clips what is drawn past it.
            FocusMark { inset: 0 }

            Row {
                id: row
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Icon { anchors.verticalCenter: parent.verticalCenter; name: "magnifyingglass"; size: 10; color: Tokens.floatingInk(0.78) }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, suggestions.width - 30)
                    text: suggestion.modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Typography.sized(11, Font.Medium)
                    color: Tokens.floatingInk(0.78)
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: suggestions.panel.openSearch(suggestion.modelData)
            }
        }
    }
}
