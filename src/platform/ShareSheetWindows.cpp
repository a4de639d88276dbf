// The Windows share sheet (Windows 10 and later) for a desktop window, through
// the DataTransferManager interop interface. Compiled on Windows only.
#include "common/AppError.h"

#include <QGuiApplication>
#include <QWindow>

#include <shobjidl_core.h>
#include <windows.h>
#include <winrt/Windows.ApplicationModel.DataTransfer.h>
#include <winrt/Windows.Foundation.Collections.h>
#include <winrt/Windows.Foundation.h>
#include <winrt/Windows.Storage.h>

namespace trelvo {

namespace {

using namespace winrt::Windows::ApplicationModel::DataTransfer;
using winrt::Windows::Storage::IStorageItem;
using winrt::Windows::Storage::StorageFile;

HWND activeWindowHandle()
{
    QWindow *window = QGuiApplication::focusWindow();
    if (!window && !QGuiApplication::topLevelWindows().isEmpty())
        window = QGuiApplication::topLevelWindows().constFirst();
    if (!window)
        throw AppError(QStringLiteral("No window to share from"));
    return reinterpret_cast<HWND>(window->winId());
}

// The share request of the window, answered once with the file and the text.
struct PendingShare
{
    winrt::hstring path;
    winrt::hstring text;
    DataTransferManager manager{nullptr};
    winrt::event_token token{};
};

} // namespace

void showWindowsShareSheet(const QString &path, const QString &text)
{
    // COM is already initialised on the UI thread by Qt.
    try {
        const HWND hwnd = activeWindowHandle();
        auto interop = winrt::get_activation_factory<DataTransferManager, IDataTransferManagerInterop>();
        auto share = std::make_shared<PendingShare>();
        share->path = winrt::hstring(reinterpret_cast<const wchar_t *>(path.utf16()));
        share->text = winrt::hstring(reinterpret_cast<const wchar_t *>(text.utf16()));
        winrt::check_hresult(interop->GetForWindow(hwnd, winrt::guid_of<DataTransferManager>(),
                                                   winrt::put_abi(share->manager)));
        share->token = share->manager.DataRequested(
            [share](const DataTransferManager &,
                    const DataRequestedEventArgs &args) -> winrt::fire_and_forget {
                // Copies first: the handler (and its captures) is revoked
                // below while this coroutine still runs, and `args` is only
                // valid until the first suspension.
                auto pending = share;
                auto request = args.Request();
                auto deferral = request.GetDeferral();
                request.Data().Properties().Title(pending->text);
                request.Data().SetText(pending->text);
                try {
                    StorageFile file = co_await StorageFile::GetFileFromPathAsync(pending->path);
                    std::vector<IStorageItem> items{file};
                    request.Data().SetStorageItems(winrt::single_threaded_vector(std::move(items)));
                } catch (const winrt::hresult_error &e) {
                    request.FailWithDisplayText(e.message());
                }
                deferral.Complete();
                pending->manager.DataRequested(pending->token);
            });
        winrt::check_hresult(interop->ShowShareUIForWindow(hwnd));
    } catch (const winrt::hresult_error &e) {
        throw AppError(QString::fromWCharArray(e.message().c_str()));
    }
}

} // namespace trelvo
