import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// The page at /login: e-mail and password handed to AuthState. It never
// navigates itself; a successful sign-in flips AuthState and the router moves on.
Item {
    id: screen
    objectName: "loginScreen"

    property bool isLoading: false
    property string errorMessage: ""
    property bool submitted: false
    readonly property bool emailInvalid: submitted && email.text.length === 0
    readonly property bool passwordInvalid: submitted && password.text.length === 0

    function submit() {
        submitted = true
        if (email.text.length === 0 || password.text.length === 0)
            return
        if (isLoading)
            return
        isLoading = true
        errorMessage = ""
        AppStateContainer.authState.loginFromQml(email.text, password.text).then(function(result) {
            if (!screen)
                return
            if (result && result.success) {
                Messages.success(qsTr("Login Successful!"))
            } else {
                errorMessage = screen.shownError(result ? result.error : "")
            }
            isLoading = false
        })
    }

    // The sign-in failures the backend and the program report, in the
    // user's language; anything else as "Error: " and its text.
    function shownError(error) {
        if (!error)
            return qsTr("Login failed. Please check your credentials.")
        const known = {
            "Invalid login credentials": qsTr("Invalid login credentials"),
            "Email not confirmed": qsTr("Email not confirmed"),
            "Login failed. Please check your credentials.": qsTr("Login failed. Please check your credentials."),
            "Too many sign-in attempts. Please wait a few minutes and try again.":
                qsTr("Too many sign-in attempts. Please wait a few minutes and try again.")
        }
        return known[error] !== undefined ? known[error] : qsTr("Error: %1").arg(error)
    }

    // Enter in the password field signs in; in the e-mail field it moves on
    // to the password, or signs in when that is filled too.
    Connections {
        target: password.field
        function onAccepted() { screen.submit() }
    }
    Connections {
        target: email.field
        function onAccepted() {
            if (password.text.length === 0)
                password.field.forceActiveFocus()
            else
                screen.submit()
        }
    }

    Image {
        anchors.fill: parent
        source: "../assets/images/login_background.jpg"
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }
    Rectangle {
        anchors.fill: parent
        color: "#000000"
        opacity: 0.45
    }

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, card.height + 48)
        clip: true

        Rectangle {
            id: card
            objectName: "loginCard"
            width: Math.min(400, screen.width - 32)
            height: form.implicitHeight + 64
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(24, (screen.height - height) / 2)
            radius: Theme.radiusLarge
            color: Theme.surface

            ColumnLayout {
                id: form
                anchors.fill: parent
                anchors.margins: 32
                spacing: 16

                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    width: 96
                    height: 96
                    radius: 48
                    color: Theme.primaryContainer
                    Image {
                        anchors.centerIn: parent
                        source: "../assets/images/logo.png"
                        width: 64
                        height: 64
                        sourceSize.width: 128
                        sourceSize.height: 128
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("Welcome Back")
                        font.pixelSize: 26
                        font.weight: Font.Bold
                        color: Theme.text
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("Sign in to continue")
                        font.pixelSize: 15
                        color: Theme.textMuted
                    }
                }

                LabeledField {
                    id: email
                    objectName: "emailField"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    label: qsTr("Email")
                    iconName: "email"
                    errorText: screen.emailInvalid ? qsTr("Please enter email") : ""
                }

                LabeledField {
                    id: password
                    objectName: "passwordField"
                    Layout.fillWidth: true
                    label: qsTr("Password")
                    iconName: "lock"
                    echoMode: TextInput.Password
                    errorText: screen.passwordInvalid ? qsTr("Please enter your password") : ""
                }

                Rectangle {
                    objectName: "loginError"
                    visible: screen.errorMessage.length > 0
                    Layout.fillWidth: true
                    implicitHeight: errorRow.implicitHeight + 24
                    radius: Theme.radiusSmall
                    color: Theme.errorContainer
                    border.color: Theme.error
                    RowLayout {
                        id: errorRow
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 10
                        Icon {
                            name: "error_outline"
                            color: Theme.error
                            size: 22
                            Layout.alignment: Qt.AlignTop
                        }
                        Label {
                            Layout.fillWidth: true
                            text: screen.errorMessage
                            color: "#B71C1C"
                            wrapMode: Text.Wrap
                        }
                    }
                }

                PrimaryButton {
                    id: loginButton
                    objectName: "loginButton"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 52
                    Layout.topMargin: 4
                    enabled: !screen.isLoading
                    busy: screen.isLoading
                    text: qsTr("Login")
                    font.pixelSize: 16
                    onClicked: screen.submit()
                }
            }
        }
    }
}
