import QtQuick
import QtQuick.Controls
import Lumavert.Ui
import Lumavert.Microphone

// The settings pane: the tab bar, a hairline, and the selected tab's groups in a scroll view.
Rectangle {
    id: view

    property QtObject pane
    property QtObject keySection
    property QtObject overrides
    property QtObject shortcuts
    // The microphone settings; without it the group names only the default microphone.
    property QtObject microphones: null
    // Set as a theme change takes the view down: the scroll it goes through then is not the
    // user's.
    property bool goingAway: false

    function themeRebuilding() { goingAway = true }

    color: Tokens.canvas

    Column {
        id: bar
        width: parent.width

        Item {
            width: parent.width
            height: 34 + 52 + 12

            Row {
                objectName: "tabBar"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 34
                spacing: 4

                Repeater {
                    id: tabs
                    model: view.pane.tabs

                    Rectangle {
                        id: button
                        readonly property bool selected: view.pane.tab === modelData.tab
                        objectName: "tab-" + modelData.tab
                        width: 84
                        height: 52
                        radius: 8
                        color: selected ? Tokens.selection : "transparent"
                        Accessible.role: Accessible.PageTab
                        Accessible.name: modelData.title
                        Accessible.selected: selected
                        Accessible.onPressAction: view.pane.selectTab(modelData.tab)
                        activeFocusOnTab: true
                        Keys.onSpacePressed: view.pane.selectTab(modelData.tab)
                        Keys.onReturnPressed: view.pane.selectTab(modelData.tab)
                        Keys.onEnterPressed: view.pane.selectTab(modelData.tab)
                        KeyNavigation.right: tabs.itemAt((index + 1) % tabs.count)
                        KeyNavigation.left: tabs.itemAt((index + tabs.count - 1) % tabs.count)

                        FocusMark {}

                        Column {
                            anchors.centerIn: parent
                            spacing: 3

                            Item {
                                width: 22
                                height: 22
                                anchors.horizontalCenter: parent.horizontalCenter
                                Icon {
                                    anchors.centerIn: parent
                                    name: modelData.icon
                                    size: 18
                                    color: button.selected ? Tokens.primary : Tokens.ink2
                                }
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                textFormat: Text.PlainText
                                text: modelData.title
                                font: Typography.sized(12, button.selected ? Font.DemiBold
                                                                           : Font.Normal)
                                color: button.selected ? Tokens.ink : Tokens.ink2
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: view.pane.selectTab(modelData.tab)
                        }
                    }
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 0.5
            color: Tokens.hairline
        }
    }

    Loader {
        id: page
        objectName: "page"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        // A new tab starts scrolled to the top.
        property string shownTab: view.pane.tab
        sourceComponent: scroller
        // The tab is first set as the view is made; only a later change is a new tab.
        property bool made: false
        Component.onCompleted: made = true
        onShownTabChanged: {
            if (made)
                view.pane.keepScroll(0)
            sourceComponent = null
            sourceComponent = scroller
        }
    }

    Component {
        id: scroller

        ScrollView {
            id: scroll
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AsNeeded
            // The group a landing brought into view; it stays there while the groups above it
            // and its own card are still laid out, until the user scrolls.
            property Item landed: null
            // The view a theme change made again stands where the old one stood.
            readonly property real kept: view.pane.keptScroll()

            function maxY() { return Math.max(0, column.height + 48 - scroll.height) }
            Component.onCompleted: {
                if (view.pane.returningToAppearance) Qt.callLater(function() {
                    scroll.landed = appearanceGroup
                    scroll.place()
                    view.pane.appearanceReturned()
                })
                else if (kept > 0) Qt.callLater(function() {
                    column.forceLayout()
                    scroll.contentItem.contentY = Math.min(scroll.kept, scroll.maxY())
                })
                Qt.callLater(scroll.land)
            }
            // A section an opener named ("About Lumavert" names About) is scrolled into view.
            function land() {
                const target = ({ about: aboutGroup, appearance: appearanceGroup,
                    microphone: microphoneGroup, sounds: soundsGroup })[view.pane.landingSection]
                if (!target || !target.visible)
                    return
                scroll.landed = target
                scroll.place()
                view.pane.sectionLanded()
            }
            function place() {
                if (!scroll.landed)
                    return
                column.forceLayout()
                scroll.contentItem.contentY = Math.min(scroll.landed.y + column.y, scroll.maxY())
            }
            Connections {
                target: view.pane
                function onLandingSectionChanged() { Qt.callLater(scroll.land) }
            }
            // A window being made lays the view out after the landing: the group is placed
            // again as the view and the groups take their sizes.
            onHeightChanged: if (landed) Qt.callLater(scroll.place)
            Connections {
                target: column
                function onHeightChanged() { if (scroll.landed) Qt.callLater(scroll.place) }
            }
            Connections {
                target: scroll.contentItem
                function onMovementStarted() { scroll.landed = null }
                function onContentYChanged() {
                    if (!view.goingAway)
                        view.pane.keepScroll(scroll.contentItem.contentY)
                }
            }

            Item {
                width: scroll.availableWidth
                implicitHeight: column.implicitHeight + 48

                FocusInView { flickable: scroll.contentItem }

                Column {
                    id: column
                    objectName: "groups"
                    y: 24
                    width: Math.min(640, parent.width - 80)
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 24

                    HealthHeader {
                        objectName: "healthHeader"
                        visible: view.pane.tab === "general"
                        pane: view.pane
                    }
                    GeneralGroup {
                        objectName: "generalGroup"
                        visible: view.pane.tab === "general"
                        pane: view.pane
                    }
                    SettingsGroup {
                        id: appearanceGroup
                        objectName: "appearance"
                        visible: view.pane.tab === "general"
                        title: qsTr("Appearance")

                        AppearanceRows {}
                    }
                    SettingsGroup {
                        id: aboutGroup
                        objectName: "aboutGroup"
                        visible: view.pane.tab === "general"
                        title: qsTr("About")

                        AboutCard {
                            pane: view.pane
                        }
                    }
                    DictationGroup {
                        objectName: "dictationGroup"
                        visible: view.pane.tab === "dictation"
                        pane: view.pane
                    }
                    SettingsGroup {
                        id: microphoneGroup
                        objectName: "microphoneGroup"
                        visible: view.pane.tab === "dictation"
                        title: qsTr("Microphone")

                        MicrophoneRows {
                            objectName: "microphoneRows"
                            visible: view.microphones !== null
                            width: parent.width
                            model: view.microphones
                        }
                        SettingsRow {
                            visible: view.microphones === null
                            title: qsTr("Default microphone")
                            subtitle: view.pane.values.microphone !== ""
                                ? view.pane.values.microphone : qsTr("No microphone found")
                        }
                    }
                    SoundsGroup {
                        id: soundsGroup
                        objectName: "soundsGroup"
                        visible: view.pane.tab === "dictation"
                        pane: view.pane
                    }
                    Loader {
                        objectName: "meetingsTab"
                        width: parent.width
                        active: view.pane.tab === "meetings"
                        visible: active
                        sourceComponent: MeetingSettingsRows {
                            pane: view.pane
                        }
                    }
                    ShortcutsTab {
                        objectName: "shortcutsTab"
                        visible: view.pane.tab === "shortcuts"
                        pane: view.pane
                        shortcuts: view.shortcuts
                    }
                    PrivacyGroup {
                        objectName: "privacyGroup"
                        visible: view.pane.tab === "privacy"
                        pane: view.pane
                    }
                    AskGroup {
                        objectName: "askGroup"
                        visible: view.pane.tab === "advanced"
                        pane: view.pane
                    }
                    AdvancedDictationGroup {
                        objectName: "advancedDictationGroup"
                        visible: view.pane.tab === "advanced"
                        pane: view.pane
                    }

                    Column {
                        visible: view.pane.tab === "account"
                        width: parent.width
                        spacing: 8

                        GeminiKeyGroup {
                            objectName: "geminiGroup"
                            width: parent.width
                            section: view.keySection
                        }
                        Text {
                            width: parent.width
                            leftPadding: 16
                            rightPadding: 16
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            font: Typography.sized(12, Font.Normal)
                            color: Tokens.ink2
                            text: qsTr("Saved on this computer and sent only to Google. On Google's free plan, Google may use your audio to improve its products.")
                        }
                        Text {
                            objectName: "getKey"
                            leftPadding: 16
                            textFormat: Text.PlainText
                            font: Typography.sized(12, Font.Medium)
                            color: Tokens.primary
                            text: qsTr("Get a key ↗")
                            Accessible.onPressAction: Qt.openUrlExternally("https://aistudio.google.com/apikey")
                            activeFocusOnTab: true
                            Keys.onSpacePressed: Qt.openUrlExternally("https://aistudio.google.com/apikey")
                            Keys.onReturnPressed: Qt.openUrlExternally("https://aistudio.google.com/apikey")
                            Keys.onEnterPressed: Qt.openUrlExternally("https://aistudio.google.com/apikey")
                            FocusMark {}
                            Accessible.role: Accessible.Link
                            Accessible.name: text
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: Qt.openUrlExternally("https://aistudio.google.com/apikey")
                            }
                        }
                    }
                    AdvancedGroup {
                        objectName: "advancedGroup"
                        visible: view.pane.tab === "advanced"
                        width: parent.width
                        overrides: view.overrides
                    }
                }
            }
        }
    }
}
