import QtQuick
import Lumavert.Ui
import Lumavert.Styles

// The History page's header block: title, intro, the week panel's place, the toolbar of
// section bar, search and filter, the privacy note and the failed-recordings banner.
Column {
    id: header

    property var model
    // The week panel's model; none shows no panel.
    property var weekPanel: null
    property var texts: ({})
    readonly property bool empty: model && model.emptyHistory
    signal discardRequested()

    function focusSearch() { if (toolbar.item) toolbar.item.focusSearch() }

    topPadding: 40
    bottomPadding: 12
    spacing: 16

    PageHeader {
        width: header.width
        title: "Dictation"
        subtitle: header.texts.subtitle || ""
    }
    FeatureIntro {
        objectName: "dictationIntro"
        width: header.width
        kind: "dictation"
    }
    // The week's dictation at a glance, once there is any history.
    Loader {
        id: weekPanel
        objectName: "weekPanel"
        width: header.width
        active: header.weekPanel !== null && header.weekPanel !== undefined && !header.empty
        visible: active
        // By address: a first run's page, which has none, does not wait for compiling it.
        Component.onCompleted: setSource("DictationWeekPanel.qml",
            { model: Qt.binding(() => header.weekPanel) })
        onLoaded: header.weekPanel.requestRefresh()
        Connections {
            target: weekPanel.item
            ignoreUnknownSignals: true
            function onAllInsights() { header.weekPanel.openAllInsights() }
        }
    }

    // The toolbar, made once there is a history to go through.
    Loader {
        id: toolbar
        width: header.width
        active: !header.empty
        visible: active
        sourceComponent: Item {
            objectName: "historyToolbar"
            function focusSearch() { search.forceActiveFocus() }
            height: 36

            Rectangle {
                id: sections
                objectName: "sectionBar"
                anchors.verticalCenter: parent.verticalCenter
                width: sectionRow.implicitWidth + 6
                height: 36
                radius: height / 2
                color: Qt.rgba(Tokens.hairline.r, Tokens.hairline.g, Tokens.hairline.b, Tokens.hairline.a * 0.7)
                Accessible.name: "Show"
                // The chosen segment's capsule slides to the next choice.
                Rectangle {
                    objectName: "sectionCapsule"
                    readonly property Item chosen: segments.count > 0
                        ? segments.itemAt(Math.max(0, ["all", "dictations", "agent"].indexOf(
                            header.model ? header.model.section : "all"))) : null
                    visible: chosen !== null
                    x: sectionRow.x + (chosen ? chosen.x : 0)
                    y: sectionRow.y
                    width: chosen ? chosen.width : 0
                    height: 30
                    radius: 15
                    color: Tokens.surface
                    border.width: 0.5
                    border.color: Tokens.hairline
                    readonly property int slideMs: slide.duration
                    Behavior on x { MotionAnimation { id: slide; preferred: Motion.springQuick } }
                    Behavior on width { MotionAnimation { preferred: Motion.springQuick } }
                }
                Row {
                    id: sectionRow
                    x: 3
                    y: 3
                    spacing: 2
                    Repeater {
                        id: segments
                        model: [
                            { raw: "all", title: "All" },
                            { raw: "dictations", title: "Dictation" },
                            { raw: "agent", title: "Ask Lumavert" }
                        ]
                        Rectangle {
                            readonly property bool selected: header.model && header.model.section === modelData.raw
                            objectName: "section_" + modelData.raw
                            width: label.implicitWidth + 28
                            height: 30
                            radius: 15
                            color: "transparent"
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData.title
                            Accessible.selected: selected
                            Text {
                                id: label
                                anchors.centerIn: parent
                                text: modelData.title
                                textFormat: Text.PlainText
                                font: Typography.sized(13, parent.selected ? Font.DemiBold : Font.Medium)
                                color: parent.selected ? Tokens.ink : Tokens.ink2
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: header.model.section = modelData.raw
                            }
                        }
                    }
                }
            }

            Rectangle {
                objectName: "searchBox"
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: filterButton.visible ? filterButton.left : parent.right
                anchors.rightMargin: filterButton.visible ? 12 : 0
                width: Math.min(240, parent.width - sections.width - 20 - (filterButton.visible ? filterButton.width + 12 : 0))
                height: 30
                radius: 10
                color: Tokens.surface
                border.width: search.activeFocus ? 1.5 : 0.5
                border.color: search.activeFocus ? Tokens.primary : Tokens.hairline
                Behavior on border.width { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

                Icon {
                    id: glass
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    name: "magnifyingglass"
                    size: 12
                    color: Tokens.ink3
                }
                TextInput {
                    id: search
                    objectName: "historySearch"
                    anchors.left: glass.right
                    anchors.leftMargin: 6
                    anchors.right: clear.visible ? clear.left : parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    font: Typography.sized(14, Font.Normal)
                    color: Tokens.ink
                    selectionColor: Tokens.selection
                    clip: true
                    text: header.model ? header.model.query : ""
                    onTextEdited: header.model.query = text
                    Keys.onEscapePressed: header.model.query = ""
                    Accessible.name: "Search"
                    Text {
                        visible: search.text === ""
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Search"
                        textFormat: Text.PlainText
                        font: search.font
                        color: Tokens.ink3
                    }
                }
                Item {
                    id: clear
                    objectName: "clearSearch"
                    visible: header.model && header.model.query !== ""
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    Accessible.role: Accessible.Button
                    Accessible.name: "Clear search"
                    Icon {
                        anchors.centerIn: parent
                        name: "xmark.circle.fill"
                        size: 12
                        color: Tokens.ink3
                    }
                    MouseArea {
                        id: clearMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: header.model.query = ""
                    }
                    ShellToolTip { shown: clearMouse.containsMouse; text: "Clear search" }
                }
            }

            Item {
                id: filterButton
                objectName: "filterMenu"
                visible: header.model && header.model.section !== "agent"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: filterRow.implicitWidth + 16
                height: 30
                readonly property bool filtered: header.model && header.model.filter !== "all"
                // Made when first opened: the page's first frame does not wait for it.
                property ShellMenu menu: null
                Accessible.role: Accessible.Button
                Accessible.name: header.texts.filterLabel || "Filter"
                Row {
                    id: filterRow
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: filterButton.filtered ? "line.3.horizontal.decrease.circle.fill" : "line.3.horizontal.decrease"
                        size: 13
                        color: filterButton.filtered ? Tokens.ink : Tokens.ink2
                    }
                    Text {
                        visible: filterButton.filtered
                        anchors.verticalCenter: parent.verticalCenter
                        text: header.model && header.model.filter === "failed" ? "Failed" : "With audio"
                        textFormat: Text.PlainText
                        font: Typography.sized(13, Font.Normal)
                        color: Tokens.ink
                    }
                    Rectangle {
                        objectName: "failedDot"
                        visible: header.model && header.model.failedCount > 0 && header.model.filter !== "failed"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 6
                        height: 6
                        radius: 3
                        color: Tokens.warning
                    }
                }
                MouseArea {
                    id: filterMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        if (!filterButton.menu)
                            filterButton.menu = filterMenuMaker.createObject(filterButton)
                        filterButton.menu.popup()
                    }
                }
                ShellToolTip {
                    shown: filterMouse.containsMouse && !(filterButton.menu && filterButton.menu.visible)
                    text: "Filter"
                }
                Component {
                    id: filterMenuMaker
                    ShellMenu {
                        ShellMenuItem {
                            text: "All"
                            markable: true
                            marked: header.model && header.model.filter === "all"
                            onTriggered: header.model.filter = "all"
                        }
                        ShellMenuItem {
                            text: header.texts.failedItem || "Failed"
                            markable: true
                            marked: header.model && header.model.filter === "failed"
                            onTriggered: header.model.filter = "failed"
                        }
                        ShellMenuItem {
                            text: "With audio"
                            markable: true
                            marked: header.model && header.model.filter === "withAudio"
                            onTriggered: header.model.filter = "withAudio"
                        }
                    }
                }
            }
        }
    }

    // The privacy note.
    Loader {
        x: 4
        active: !!(header.model && header.model.privacyNoteShown)
        visible: active
        sourceComponent: Row {
            objectName: "privacyNote"
            width: header.width - 8
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "lock"
                size: 10
                color: Tokens.ink3
            }
            Text {
                id: noteText
                anchors.verticalCenter: parent.verticalCenter
                text: header.texts.retentionSummary || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                width: Math.min(implicitWidth, header.width - 120)
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink3
                MouseArea {
                    id: noteMouse
                    anchors.fill: parent
                    hoverEnabled: true
                }
                ShellToolTip { shown: noteMouse.containsMouse; text: header.texts.retentionDetail || "" }
            }
            Text {
                objectName: "privacyChange"
                anchors.verticalCenter: parent.verticalCenter
                text: "Change"
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.DemiBold)
                color: Tokens.primary
                Accessible.role: Accessible.Button
                Accessible.name: text
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: header.model.openPrivacySettings()
                }
            }
            Item { width: Math.max(8, header.width - 8 - noteText.width - 120); height: 1 }
            Item {
                objectName: "privacyDismiss"
                width: 20
                height: 20
                Accessible.role: Accessible.Button
                Accessible.name: "Dismiss privacy note"
                Icon {
                    anchors.centerIn: parent
                    name: "xmark"
                    size: 9
                    color: Tokens.ink3
                }
                MouseArea {
                    id: dismissMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: header.model.dismissPrivacyNote()
                }
                ShellToolTip { shown: dismissMouse.containsMouse; text: "Dismiss" }
            }
        }
    }

    // The failed-recordings banner.
    Loader {
        active: !!(header.model && header.model.filter === "failed" && header.model.failedCount > 0
            && header.texts.shownCount > 0)
        visible: active
        sourceComponent: Row {
            objectName: "failedBanner"
            width: header.width
            spacing: 8
            Text {
                id: bannerText
                anchors.verticalCenter: parent.verticalCenter
                width: header.width - discardAll.width - 8
                text: header.texts.banner || ""
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink2
                wrapMode: Text.Wrap
            }
            Text {
                id: discardAll
                objectName: "discardAll"
                anchors.verticalCenter: parent.verticalCenter
                text: "Discard all…"
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.DemiBold)
                color: Tokens.danger
                Accessible.role: Accessible.Button
                Accessible.name: text
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: header.discardRequested()
                }
            }
        }
    }
}
