import QtQuick
import Lumavert.Ui
import Lumavert.Styles

// The main window's content: the sidebar, the selected section's page under a toolbar with the
// theme menu, Ctrl+1 to Ctrl+8 for the sidebar's sections and Ctrl+, for the settings.
Rectangle {
    id: main

    // A MainWindowModel and a StatusCardModel.
    property QtObject model
    property QtObject statusCard
    // Pages by section raw value; a section without one shows that it is not here yet.
    property var pages: ({})
    property Component checklist: Component { ThingsToTry {} }
    readonly property real toolbarHeight: 52

    implicitWidth: 1240
    implicitHeight: 810
    color: Tokens.canvas

    Repeater {
        model: main.model ? main.model.sidebarRows : []
        Item {
            Shortcut {
                sequence: modelData.shortcut
                enabled: modelData.shortcut !== ""
                context: Qt.WindowShortcut
                onActivated: main.model.select(modelData.raw)
            }
        }
    }
    Shortcut {
        sequence: "Ctrl+,"
        context: Qt.WindowShortcut
        onActivated: if (main.model) main.model.openSettings("")
    }
    Sidebar {
        id: sidebar
        objectName: "sidebar"
        width: 220
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        model: main.model
        statusCard: main.statusCard
        checklist: main.checklist
        insights: main.pages["insightsModel"] !== undefined ? main.pages["insightsModel"] : null
    }
    Rectangle {
        width: 1
        anchors.left: sidebar.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        color: Tokens.hairline
    }
    Item {
        id: detail
        objectName: "detail"
        anchors.left: sidebar.right
        anchors.leftMargin: 1
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        clip: true

        Loader {
            id: page
            objectName: "page"
            anchors.fill: parent
            anchors.topMargin: main.toolbarHeight
            // Chosen again, the section starts afresh as when it is chosen from another: an open
            // meeting goes back to the list.
            Connections {
                target: main.model
                function onSectionRechosen() {
                    page.active = false
                    page.active = true
                }
            }
            // A fresh page, with fresh state, each time a section is chosen.
            sourceComponent: {
                const raw = main.model ? main.model.selection : ""
                if (raw === "dictation" && main.model && !main.model.historyAvailable)
                    return historyUnavailable
                if (main.pages[raw] !== undefined)
                    return main.pages[raw].source !== undefined ? givenPage : main.pages[raw]
                if (raw === "writingTools")
                    return writingToolsSection
                if (raw === "dictation")
                    return dictationSection
                return raw === "style" ? stylesSection : notHere
            }
        }
        TitlebarScrim {
            width: parent.width
            inset: main.toolbarHeight
        }
        Text {
            objectName: "windowTitle"
            x: 24
            height: main.toolbarHeight
            verticalAlignment: Text.AlignVCenter
            text: main.model ? main.model.title : ""
            textFormat: Text.PlainText
            font: Typography.sized(15, Font.DemiBold)
            color: Tokens.ink
        }
        ThemeMenu {
            objectName: "themeMenu"
            anchors.right: parent.right
            anchors.rightMargin: 16
            y: (main.toolbarHeight - height) / 2
        }
    }
    Component {
        id: givenPage
        // A page given by its address and the properties it is made with. Going from one such
        // page to another keeps this loader, so it loads the new section's page itself.
        Loader {
            readonly property string section: main.model ? main.model.selection : ""
            function showSection() {
                const entry = main.pages[section]
                if (entry !== undefined && entry.source !== undefined)
                    setSource(entry.source, entry.properties !== undefined ? entry.properties : {})
            }
            onSectionChanged: showSection()
            Component.onCompleted: showSection()
        }
    }
    Component {
        id: stylesSection
        // By address, as the page after it: the window's first frame does not wait for
        // compiling it.
        Loader {
            Component.onCompleted: setSource("qrc:/qt/qml/Lumavert/Styles/StylesSection.qml",
                { objectName: "stylesPage" })
        }
    }
    Component {
        id: writingToolsSection
        // By address: the page's module draws with this one's pieces.
        Loader {
            objectName: "writingToolsPage"
            source: "qrc:/qt/qml/Lumavert/WritingSettings/WritingToolsView.qml"
        }
    }
    Component {
        id: dictationSection
        // The page's intro answers the checklist's tries of dictating and asking; the history
        // that belongs under it is not built yet.
        Item {
            id: dictationPage
            objectName: "dictationPage"
            readonly property var weekPanel: main.pages["dictationWeekPanel"]
            // The week panel stands in a column of its own beside a wide page, else under the intro.
            readonly property bool wide: width >= 900
            FeatureIntro {
                id: dictationIntro
                objectName: "dictationIntro"
                width: Math.min(720, parent.width - 80
                    - (dictationPage.weekPanel && dictationPage.wide ? 268 + 24 : 0))
                x: dictationPage.weekPanel && dictationPage.wide ? 40 : (parent.width - width) / 2
                y: 40
                kind: "dictation"
            }
            Loader {
                id: weekPanel
                objectName: "weekPanel"
                active: dictationPage.weekPanel !== undefined
                width: dictationPage.wide ? 268 : dictationIntro.width
                x: dictationPage.wide ? parent.width - 40 - width : dictationIntro.x
                y: dictationPage.wide ? 116 : dictationIntro.y + dictationIntro.height + 16
                Component.onCompleted: if (active)
                    setSource(dictationPage.weekPanel.source, dictationPage.weekPanel.properties)
                onLoaded: if (item.model) item.model.requestRefresh()
                Connections {
                    target: weekPanel.item
                    ignoreUnknownSignals: true
                    function onAllInsights() { weekPanel.item.model.openAllInsights() }
                }
            }
            EmptyPage {
                anchors.rightMargin: dictationPage.wide && weekPanel.item ? 268 + 40 : 0
                anchors.top: dictationPage.wide || !weekPanel.item ? dictationIntro.bottom : weekPanel.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                symbol: "mic"
                title: qsTr("Dictation")
                description: qsTr("This page comes in a later version of Lumavert.")
            }
        }
    }
    Component {
        id: historyUnavailable
        EmptyPage {
            objectName: "historyUnavailable"
            symbol: "externaldrive.badge.exclamationmark"
            title: qsTr("Your dictations are unavailable")
            description: qsTr("Lumavert couldn't open its history database. Dictation still works.")
        }
    }
    Component {
        id: notHere
        EmptyPage {
            objectName: "notHere"
            readonly property var row: {
                const rows = main.model ? main.model.sidebarRows : []
                for (let i = 0; i < rows.length; ++i)
                    if (rows[i].raw === main.model.selection)
                        return rows[i]
                return { symbol: "chart.bar.xaxis", title: qsTr("Insights") }
            }
            symbol: row.symbol
            title: row.title
            description: qsTr("This page comes in a later version of Lumavert.")
        }
    }
}
