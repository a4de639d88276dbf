<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa" sourcelanguage="en">
<context>
    <name>Trelvo</name>
    <message>
        <source>%1 - Member Barcode</source>
        <translation>%1 - بارکد عضو</translation>
    </message>
    <message>
        <source>%1 changes waiting</source>
        <translation>%1 تغییر در انتظار</translation>
    </message>
    <message>
        <source>%1 Days</source>
        <translation>%1 روز</translation>
    </message>
    <message>
        <source>%1 of %2 tables, %3 rows downloaded</source>
        <translation>%1 از %2 جدول، %3 ردیف دریافت شد</translation>
    </message>
    <message>
        <source>%1 rows from the server could not be read and were skipped</source>
        <translation>%1 ردیف از سرور خوانده نشد و کنار گذاشته شد</translation>
    </message>
    <message>
        <source>1 row from the server could not be read and was skipped</source>
        <translation>یک ردیف از سرور خوانده نشد و کنار گذاشته شد</translation>
    </message>
    <message>
        <source>A restore is already under way</source>
        <translation>بازگردانی در حال انجام است</translation>
    </message>
    <message>
        <source>About</source>
        <translation>درباره</translation>
    </message>
    <message>
        <source>Access Denied</source>
        <translation>دسترسی رد شد</translation>
    </message>
    <message>
        <source>Access Granted</source>
        <translation>دسترسی مجاز</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>حساب</translation>
    </message>
    <message>
        <source>Activate</source>
        <translation>فعال‌سازی</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>فعال</translation>
    </message>
    <message>
        <source>Active Members</source>
        <translation>اعضای فعال</translation>
    </message>
    <message>
        <source>Add Equipment</source>
        <translation>افزودن تجهیزات</translation>
    </message>
    <message>
        <source>Add Locker</source>
        <translation>افزودن لاکر</translation>
    </message>
    <message>
        <source>Add Member</source>
        <translation>افزودن عضو</translation>
    </message>
    <message>
        <source>Add Plan</source>
        <translation>افزودن پلان</translation>
    </message>
    <message>
        <source>Add Product</source>
        <translation>افزودن محصول</translation>
    </message>
    <message>
        <source>Add Staff</source>
        <translation>افزودن کارمند</translation>
    </message>
    <message>
        <source>AFN (؋)</source>
        <translation>افغانی (؋)</translation>
    </message>
    <message>
        <source>Afternoon</source>
        <translation>بعد از ظهر</translation>
    </message>
    <message>
        <source>All</source>
        <translation>همه</translation>
    </message>
    <message>
        <source>All Dates</source>
        <translation>همه تاریخها</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>همه فایل‌ها</translation>
    </message>
    <message>
        <source>All Working</source>
        <translation>همه سالم</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>مبلغ</translation>
    </message>
    <message>
        <source>Amount: %1</source>
        <translation>مبلغ: %1</translation>
    </message>
    <message>
        <source>App information and developer contact</source>
        <translation>اطلاعات برنامه و تماس با توسعه‌دهنده</translation>
    </message>
    <message>
        <source>Are you sure you want to delete %1? This action cannot be undone.</source>
        <translation>آیا مطمئن هستید که میخواهید %1 را حذف کنید؟ این عملیات غیرقابل بازگشت است.</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this subscription? This action cannot be undone.</source>
        <translation>آیا مطمئن هستید که میخواهید این اشتراک را حذف کنید؟ این عملیات غیرقابل بازگشت است.</translation>
    </message>
    <message>
        <source>Are you sure you want to log out?</source>
        <translation>آیا مطمئن هستید که می‌خواهید خارج شوید؟</translation>
    </message>
    <message>
        <source>Assign</source>
        <translation>اختصاص دادن</translation>
    </message>
    <message>
        <source>Assign Locker: %1</source>
        <translation>اختصاص لاکر: %1</translation>
    </message>
    <message>
        <source>Assign Plan to Member</source>
        <translation>اختصاص پلان به عضو</translation>
    </message>
    <message>
        <source>Assign to Member</source>
        <translation>اختصاص به عضو</translation>
    </message>
    <message>
        <source>Assigned Member</source>
        <translation>عضو اختصاص‌یافته</translation>
    </message>
    <message>
        <source>Attendance</source>
        <translation>حاضری</translation>
    </message>
    <message>
        <source>Attendance - %1</source>
        <translation>حاضری - %1</translation>
    </message>
    <message>
        <source>Automatically sync data with the server when online</source>
        <translation>همگام‌سازی خودکار داده‌ها با سرور هنگام اتصال به اینترنت</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>موجود</translation>
    </message>
    <message>
        <source>Backup archives</source>
        <translation>فایل‌های پشتیبان</translation>
    </message>
    <message>
        <source>Backup Data</source>
        <translation>نسخه‌برداری از داده‌ها</translation>
    </message>
    <message>
        <source>Backup failed: %1</source>
        <translation>نسخه‌برداری ناموفق بود: %1</translation>
    </message>
    <message>
        <source>Backup restored</source>
        <translation>پشتیبان بازگردانی شد</translation>
    </message>
    <message>
        <source>Backup saved successfully to %1</source>
        <translation>نسخهبرداری با موفقیت در %1 ذخیره شد</translation>
    </message>
    <message>
        <source>Barcode saved to: %1</source>
        <translation>بارکد در %1 ذخیره شد</translation>
    </message>
    <message>
        <source>Broken</source>
        <translation>خراب</translation>
    </message>
    <message>
        <source>Camera error: %1</source>
        <translation>خطای دوربین: %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>لغو</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>لغو شده</translation>
    </message>
    <message>
        <source>Cannot delete active membership</source>
        <translation>اشتراک فعال قابل حذف نیست</translation>
    </message>
    <message>
        <source>Cannot delete member with active membership</source>
        <translation>عضوی که اشتراک فعال دارد قابل حذف نیست</translation>
    </message>
    <message>
        <source>Cannot delete plan with active memberships</source>
        <translation>پلانی که اشتراک‌های فعال دارد قابل حذف نیست</translation>
    </message>
    <message>
        <source>Changes waiting</source>
        <translation>تغییرات در انتظار</translation>
    </message>
    <message>
        <source>Changes waiting to upload: %1. They stay on this computer and are uploaded at the next sync after signing in again.</source>
        <translation>تغییرات در انتظار بارگذاری: %1. این تغییرات روی این رایانه می‌مانند و در نخستین همگام‌سازی پس از ورود دوباره بارگذاری می‌شوند.</translation>
    </message>
    <message>
        <source>Check-in</source>
        <translation>ثبت ورود</translation>
    </message>
    <message>
        <source>Check-in successful for %1</source>
        <translation>ورود %1 با موفقیت ثبت شد</translation>
    </message>
    <message>
        <source>Check-in Time</source>
        <translation>زمان ورود</translation>
    </message>
    <message>
        <source>Check-in Time: %1</source>
        <translation>زمان ورود: %1</translation>
    </message>
    <message>
        <source>Check-ins</source>
        <translation>ورودها</translation>
    </message>
    <message>
        <source>Checked In</source>
        <translation>وارد شده</translation>
    </message>
    <message>
        <source>Choose a backup to restore first</source>
        <translation>ابتدا یک پشتیبان برای بازگردانی انتخاب کنید</translation>
    </message>
    <message>
        <source>Choose from Gallery</source>
        <translation>انتخاب از گالری</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>پاک کردن</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
    </message>
    <message>
        <source>Confirm Sale</source>
        <translation>تأیید فروش</translation>
    </message>
    <message>
        <source>Contact</source>
        <translation>تماس</translation>
    </message>
    <message>
        <source>CSV Files</source>
        <translation>فایل‌های CSV</translation>
    </message>
    <message>
        <source>Currency</source>
        <translation>واحد پول</translation>
    </message>
    <message>
        <source>Dashboard</source>
        <translation>داشبورد</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>تاریخ</translation>
    </message>
    <message>
        <source>Date Range</source>
        <translation>بازه زمانی</translation>
    </message>
    <message>
        <source>Date: %1</source>
        <translation>تاریخ: %1</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>روز</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>حذف</translation>
    </message>
    <message>
        <source>Delete Equipment</source>
        <translation>حذف تجهیزات</translation>
    </message>
    <message>
        <source>Delete Locker</source>
        <translation>حذف لاکر</translation>
    </message>
    <message>
        <source>Delete Member</source>
        <translation>حذف عضو</translation>
    </message>
    <message>
        <source>Delete Plan</source>
        <translation>حذف پلان</translation>
    </message>
    <message>
        <source>Delete Product</source>
        <translation>حذف محصول</translation>
    </message>
    <message>
        <source>Delete Staff</source>
        <translation>حذف کارمند</translation>
    </message>
    <message>
        <source>Delete Subscription</source>
        <translation>حذف اشتراک</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>توضیحات</translation>
    </message>
    <message>
        <source>Developed by</source>
        <translation>توسعه‌یافته توسط</translation>
    </message>
    <message>
        <source>Do you want to sync only changes since the last sync, or perform a full sync from the start?</source>
        <translation>آیا می‌خواهید فقط تغییرات پس از آخرین همگام‌سازی را همگام کنید، یا همگام‌سازی کامل را از ابتدا انجام دهید؟</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>دانلود</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>مدت</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>ویرایش</translation>
    </message>
    <message>
        <source>Edit Equipment</source>
        <translation>ویرایش تجهیزات</translation>
    </message>
    <message>
        <source>Edit Member</source>
        <translation>ویرایش عضو</translation>
    </message>
    <message>
        <source>Edit Plan</source>
        <translation>ویرایش پلان</translation>
    </message>
    <message>
        <source>Edit Product</source>
        <translation>ویرایش محصول</translation>
    </message>
    <message>
        <source>Edit Staff</source>
        <translation>ویرایش کارمند</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>ایمیل</translation>
    </message>
    <message>
        <source>Email (optional)</source>
        <translation>ایمیل (اختیاری)</translation>
    </message>
    <message>
        <source>Email not confirmed</source>
        <translation>ایمیل تأیید نشده است</translation>
    </message>
    <message>
        <source>Emergency Contact</source>
        <translation>تماس اضطراری</translation>
    </message>
    <message>
        <source>Enable Sync</source>
        <translation>فعال‌سازی همگام‌سازی</translation>
    </message>
    <message>
        <source>English</source>
        <translation>انگلیسی</translation>
    </message>
    <message>
        <source>Equipment</source>
        <translation>تجهیزات</translation>
    </message>
    <message>
        <source>Error creating membership: %1</source>
        <translation>خطا در ایجاد اشتراک: %1</translation>
    </message>
    <message>
        <source>Error initializing camera: %1</source>
        <translation>خطا در راه‌اندازی دوربین: %1</translation>
    </message>
    <message>
        <source>Error picking image: %1</source>
        <translation>خطا در انتخاب تصویر: %1</translation>
    </message>
    <message>
        <source>Error saving barcode: %1</source>
        <translation>خطا در ذخیره بارکد: %1</translation>
    </message>
    <message>
        <source>Error taking picture: %1</source>
        <translation>خطا در گرفتن عکس: %1</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>خطا: %1</translation>
    </message>
    <message>
        <source>Evening</source>
        <translation>عصر</translation>
    </message>
    <message>
        <source>Expired</source>
        <translation>منقضی شده</translation>
    </message>
    <message>
        <source>Expired on %1</source>
        <translation>در %1 منقضی شد</translation>
    </message>
    <message>
        <source>Expires on %1</source>
        <translation>در %1 منقضی می‌شود</translation>
    </message>
    <message>
        <source>Expiring Soon</source>
        <translation>به‌زودی منقضی می‌شود</translation>
    </message>
    <message>
        <source>Expiring this week: %1</source>
        <translation>در حال انقضا در این هفته: %1</translation>
    </message>
    <message>
        <source>Export CSV</source>
        <translation>خروجی CSV</translation>
    </message>
    <message>
        <source>Export failed: %1</source>
        <translation>خروجی گرفتن ناموفق بود: %1</translation>
    </message>
    <message>
        <source>Exported to: %1</source>
        <translation>ذخیره شد در: %1</translation>
    </message>
    <message>
        <source>Exporting… %1%</source>
        <translation>در حال خروجی… %1%</translation>
    </message>
    <message>
        <source>Features (comma separated)</source>
        <translation>ویژگی‌ها (با کاما جدا شوند)</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>فیلترها</translation>
    </message>
    <message>
        <source>Find Member</source>
        <translation>جستجوی عضو</translation>
    </message>
    <message>
        <source>Freeze</source>
        <translation>توقف</translation>
    </message>
    <message>
        <source>Frozen</source>
        <translation>متوقف</translation>
    </message>
    <message>
        <source>Frozen since %1</source>
        <translation>متوقف از %1</translation>
    </message>
    <message>
        <source>Full Day</source>
        <translation>تمام روز</translation>
    </message>
    <message>
        <source>Full Sync</source>
        <translation>همگام‌سازی کامل</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>خوب</translation>
    </message>
    <message>
        <source>Gym</source>
        <translation>باشگاه</translation>
    </message>
    <message>
        <source>Health Info</source>
        <translation>اطلاعات صحی</translation>
    </message>
    <message>
        <source>In Use</source>
        <translation>در حال استفاده</translation>
    </message>
    <message>
        <source>Inactive</source>
        <translation>غیرفعال</translation>
    </message>
    <message>
        <source>Incremental Sync</source>
        <translation>همگام‌سازی تغییرات</translation>
    </message>
    <message>
        <source>Invalid login credentials</source>
        <translation>اطلاعات ورود نادرست است</translation>
    </message>
    <message>
        <source>Invalid number</source>
        <translation>عدد نامعتبر</translation>
    </message>
    <message>
        <source>Inventory</source>
        <translation>محصولات</translation>
    </message>
    <message>
        <source>Invoices</source>
        <translation>فاکتورها</translation>
    </message>
    <message>
        <source>Job Title</source>
        <translation>عنوان شغلی</translation>
    </message>
    <message>
        <source>Joined %1</source>
        <translation>عضو شده در %1</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>زبان</translation>
    </message>
    <message>
        <source>Last error</source>
        <translation>آخرین خطا</translation>
    </message>
    <message>
        <source>Last Maintenance</source>
        <translation>آخرین نگهداری</translation>
    </message>
    <message>
        <source>Last Maintenance: %1</source>
        <translation>آخرین نگهداری: %1</translation>
    </message>
    <message>
        <source>Last successful sync</source>
        <translation>آخرین همگام‌سازی موفق</translation>
    </message>
    <message>
        <source>Locker Name</source>
        <translation>نام لاکر</translation>
    </message>
    <message>
        <source>Locker name already exists.</source>
        <translation>نام لاکر از قبل وجود دارد.</translation>
    </message>
    <message>
        <source>Lockers</source>
        <translation>لاکر ها</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>ورود</translation>
    </message>
    <message>
        <source>Login failed. Please check your credentials.</source>
        <translation>ورود ناموفق بود. لطفاً اطلاعات ورود خود را بررسی کنید.</translation>
    </message>
    <message>
        <source>Login Successful!</source>
        <translation>ورود موفقیت‌آمیز بود!</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>خروج</translation>
    </message>
    <message>
        <source>Maintenance</source>
        <translation>نگهداری</translation>
    </message>
    <message>
        <source>Maintenance recorded for %1</source>
        <translation>نگهداری %1 ثبت شد</translation>
    </message>
    <message>
        <source>Manage Status</source>
        <translation>مدیریت وضعیت</translation>
    </message>
    <message>
        <source>Manually trigger synchronization with server</source>
        <translation>شروع دستی همگام‌سازی با سرور</translation>
    </message>
    <message>
        <source>Mark Maintenance</source>
        <translation>ثبت نگهداری</translation>
    </message>
    <message>
        <source>Member</source>
        <translation>عضو</translation>
    </message>
    <message>
        <source>Member ID</source>
        <translation>شناسه عضو</translation>
    </message>
    <message>
        <source>Member is not active. Status: %1</source>
        <translation>عضو فعال نیست. وضعیت: %1</translation>
    </message>
    <message>
        <source>Member Name</source>
        <translation>نام عضو</translation>
    </message>
    <message>
        <source>Member not found for barcode: %1</source>
        <translation>عضوی با این بارکد یافت نشد: %1</translation>
    </message>
    <message>
        <source>Member Subscriptions</source>
        <translation>داخله اعضا</translation>
    </message>
    <message>
        <source>Members</source>
        <translation>اعضا</translation>
    </message>
    <message>
        <source>Membership activated successfully</source>
        <translation>اشتراک با موفقیت فعال شد</translation>
    </message>
    <message>
        <source>Membership canceled successfully</source>
        <translation>اشتراک با موفقیت لغو شد</translation>
    </message>
    <message>
        <source>Membership deleted successfully</source>
        <translation>اشتراک با موفقیت حذف شد</translation>
    </message>
    <message>
        <source>Membership frozen successfully</source>
        <translation>اشتراک با موفقیت متوقف شد</translation>
    </message>
    <message>
        <source>Membership Growth</source>
        <translation>رشد اعضا</translation>
    </message>
    <message>
        <source>Membership Growth (%1)</source>
        <translation>رشد اعضا (%1)</translation>
    </message>
    <message>
        <source>Membership renewed successfully</source>
        <translation>اشتراک با موفقیت تمدید شد</translation>
    </message>
    <message>
        <source>More tabs</source>
        <translation>زبانه‌های بیشتر</translation>
    </message>
    <message>
        <source>Morning</source>
        <translation>صبح</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>ناموجود</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>نام</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>هرگز</translation>
    </message>
    <message>
        <source>Newest change</source>
        <translation>تازه‌ترین تغییر</translation>
    </message>
    <message>
        <source>Night</source>
        <translation>شب</translation>
    </message>
    <message>
        <source>No active membership found for %1</source>
        <translation>اشتراک فعالی برای %1 یافت نشد</translation>
    </message>
    <message>
        <source>No attendance records found.</source>
        <translation>هیچ رکورد حضوری یافت نشد.</translation>
    </message>
    <message>
        <source>No cameras found</source>
        <translation>هیچ دوربینی یافت نشد</translation>
    </message>
    <message>
        <source>No equipment found.</source>
        <translation>هیچ تجهیزاتی یافت نشد.</translation>
    </message>
    <message>
        <source>No file dialog can be opened on this PC</source>
        <translation>در این رایانه هیچ پنجرهٔ انتخاب فایل باز نمی‌شود</translation>
    </message>
    <message>
        <source>No file dialog is available on this computer</source>
        <translation>پنجره انتخاب فایل در این رایانه در دسترس نیست</translation>
    </message>
    <message>
        <source>No lockers found.</source>
        <translation>هیچ لاکری یافت نشد.</translation>
    </message>
    <message>
        <source>No matches found</source>
        <translation>موردی یافت نشد</translation>
    </message>
    <message>
        <source>No members found.</source>
        <translation>هیچ عضوی یافت نشد.</translation>
    </message>
    <message>
        <source>No payments found.</source>
        <translation>هیچ پرداختی یافت نشد.</translation>
    </message>
    <message>
        <source>No Plan</source>
        <translation>بدون پلان</translation>
    </message>
    <message>
        <source>No plan</source>
        <translation>پلانی ندارد</translation>
    </message>
    <message>
        <source>No plans found.</source>
        <translation>هیچ پلانی یافت نشد.</translation>
    </message>
    <message>
        <source>No products found.</source>
        <translation>هیچ محصولی یافت نشد.</translation>
    </message>
    <message>
        <source>No recent check-ins</source>
        <translation>ورود اخیری وجود ندارد</translation>
    </message>
    <message>
        <source>No sales history found.</source>
        <translation>هیچ سابقه فروشی یافت نشد.</translation>
    </message>
    <message>
        <source>No staff members found.</source>
        <translation>هیچ کارمندی یافت نشد.</translation>
    </message>
    <message>
        <source>No subscriptions found.</source>
        <translation>هیچ اشتراکی یافت نشد.</translation>
    </message>
    <message>
        <source>None</source>
        <translation>هیچ</translation>
    </message>
    <message>
        <source>Not enough free disk space to restore this backup</source>
        <translation>فضای خالی کافی برای بازگردانی این پشتیبان وجود ندارد</translation>
    </message>
    <message>
        <source>Not enough stock</source>
        <translation>موجودی کافی نیست</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>اعلان‌ها</translation>
    </message>
    <message>
        <source>Occupied</source>
        <translation>اشغال شده</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>آفلاین</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>تأیید</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>صفحه %1 از %2</translation>
    </message>
    <message>
        <source>Pashto</source>
        <translation>پشتو</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>رمز عبور</translation>
    </message>
    <message>
        <source>Payments</source>
        <translation>پرداخت‌ها</translation>
    </message>
    <message>
        <source>Payments - %1</source>
        <translation>پرداخت‌ها - %1</translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>در انتظار</translation>
    </message>
    <message>
        <source>Persian</source>
        <translation>فارسی</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>تلفن</translation>
    </message>
    <message>
        <source>Plan</source>
        <translation>پلان</translation>
    </message>
    <message>
        <source>Plan not found</source>
        <translation>پلان یافت نشد</translation>
    </message>
    <message>
        <source>Plans</source>
        <translation>پلان‌ها</translation>
    </message>
    <message>
        <source>Please enter a valid email</source>
        <translation>لطفاً یک ایمیل معتبر وارد کنید</translation>
    </message>
    <message>
        <source>Please enter email</source>
        <translation>لطفاً ایمیل را وارد کنید</translation>
    </message>
    <message>
        <source>Please enter name</source>
        <translation>لطفاً نام را وارد کنید</translation>
    </message>
    <message>
        <source>Please enter phone</source>
        <translation>لطفاً شماره تلفن را وارد کنید</translation>
    </message>
    <message>
        <source>Please enter price</source>
        <translation>لطفاً قیمت را وارد کنید</translation>
    </message>
    <message>
        <source>Please enter quantity</source>
        <translation>لطفاً تعداد را وارد کنید</translation>
    </message>
    <message>
        <source>Please enter your password</source>
        <translation>لطفاً رمز عبور خود را وارد کنید</translation>
    </message>
    <message>
        <source>PNG Images</source>
        <translation>تصاویر PNG</translation>
    </message>
    <message>
        <source>Previous tabs</source>
        <translation>زبانه‌های قبلی</translation>
    </message>
    <message>
        <source>Price</source>
        <translation>قیمت</translation>
    </message>
    <message>
        <source>Processing...</source>
        <translation>در حال پردازش...</translation>
    </message>
    <message>
        <source>Product not found</source>
        <translation>محصول پیدا نشد</translation>
    </message>
    <message>
        <source>Product Sales</source>
        <translation>فروش محصولات</translation>
    </message>
    <message>
        <source>Product Sales (%1)</source>
        <translation>فروش محصولات (%1)</translation>
    </message>
    <message>
        <source>Purchase Date</source>
        <translation>تاریخ خرید</translation>
    </message>
    <message>
        <source>Purchase Date: %1</source>
        <translation>تاریخ خرید: %1</translation>
    </message>
    <message>
        <source>Quantity</source>
        <translation>تعداد</translation>
    </message>
    <message>
        <source>Quantity: %1</source>
        <translation>تعداد: %1</translation>
    </message>
    <message>
        <source>Quantity: %1 Available</source>
        <translation>تعداد: %1 موجود</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>خروج</translation>
    </message>
    <message>
        <source>Recent Check-ins</source>
        <translation>ورودهای اخیر</translation>
    </message>
    <message>
        <source>Recommended</source>
        <translation>پیشنهادی</translation>
    </message>
    <message>
        <source>Recurring</source>
        <translation>تکراری</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>تازه سازی</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>حذف</translation>
    </message>
    <message>
        <source>Renew</source>
        <translation>تمدید</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>تعمیر</translation>
    </message>
    <message>
        <source>Repeat scan: same code within 2 seconds</source>
        <translation>اسکن تکراری: همان کد در کمتر از 2 ثانیه</translation>
    </message>
    <message>
        <source>Replace the data on this computer with a backup</source>
        <translation>جایگزینی داده‌های این رایانه با یک پشتیبان</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>بازنشانی</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>بازگردانی</translation>
    </message>
    <message>
        <source>Restore Data</source>
        <translation>بازگردانی داده‌ها</translation>
    </message>
    <message>
        <source>Restore failed: %1</source>
        <translation>بازگردانی ناموفق بود: %1</translation>
    </message>
    <message>
        <source>Restoring replaces the data on this computer with the backup. A copy of the current data is kept beside it.</source>
        <translation>بازگردانی، داده‌های این رایانه را با پشتیبان جایگزین می‌کند. یک نسخه از داده‌های فعلی در کنار آن نگه داشته می‌شود.</translation>
    </message>
    <message>
        <source>Retired</source>
        <translation>از رده خارج</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>تلاش دوباره</translation>
    </message>
    <message>
        <source>Revenue</source>
        <translation>درآمد</translation>
    </message>
    <message>
        <source>Revenue Trend</source>
        <translation>روند درآمد</translation>
    </message>
    <message>
        <source>Revenue Trend (%1)</source>
        <translation>روند درآمد (%1)</translation>
    </message>
    <message>
        <source>Rows per page</source>
        <translation>تعداد در صفحه</translation>
    </message>
    <message>
        <source>Salary</source>
        <translation>معاش</translation>
    </message>
    <message>
        <source>Salary: %1</source>
        <translation>معاش: %1</translation>
    </message>
    <message>
        <source>Sale successful</source>
        <translation>فروش با موفقیت انجام شد</translation>
    </message>
    <message>
        <source>Sales</source>
        <translation>فروش‌ها</translation>
    </message>
    <message>
        <source>Sales History</source>
        <translation>تاریخچه فروش</translation>
    </message>
    <message>
        <source>Sales History: %1</source>
        <translation>تاریخچه فروش: %1</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>ذخیره</translation>
    </message>
    <message>
        <source>Save a zip file containing database and photos</source>
        <translation>ذخیره فایل زیپ شامل پایگاه داده و عکس‌ها</translation>
    </message>
    <message>
        <source>Save Plan</source>
        <translation>ذخیره پلان</translation>
    </message>
    <message>
        <source>Scan a barcode to check in</source>
        <translation>برای ثبت ورود، بارکد را اسکن کنید</translation>
    </message>
    <message>
        <source>Scan Next Member</source>
        <translation>اسکن عضو بعدی</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>جستجو</translation>
    </message>
    <message>
        <source>Search Equipment</source>
        <translation>جستجوی تجهیزات</translation>
    </message>
    <message>
        <source>Search Lockers</source>
        <translation>جستجوی لاکرها</translation>
    </message>
    <message>
        <source>Search Members</source>
        <translation>جستجوی اعضا</translation>
    </message>
    <message>
        <source>Search Memberships</source>
        <translation>جستجوی اشتراک‌ها</translation>
    </message>
    <message>
        <source>Search Plans</source>
        <translation>جستجوی پلان‌ها</translation>
    </message>
    <message>
        <source>Search Products</source>
        <translation>جستجوی محصولات</translation>
    </message>
    <message>
        <source>Select Application Currency</source>
        <translation>انتخاب واحد پول برنامه</translation>
    </message>
    <message>
        <source>Select Language</source>
        <translation>انتخاب زبان</translation>
    </message>
    <message>
        <source>Select Member</source>
        <translation>انتخاب عضو</translation>
    </message>
    <message>
        <source>Select Plan</source>
        <translation>انتخاب پلان</translation>
    </message>
    <message>
        <source>Sell</source>
        <translation>فروش</translation>
    </message>
    <message>
        <source>Sell Product</source>
        <translation>فروش محصول</translation>
    </message>
    <message>
        <source>Sell Product: %1</source>
        <translation>فروش محصول: %1</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>اشتراک‌گذاری</translation>
    </message>
    <message>
        <source>Shift</source>
        <translation>شیفت</translation>
    </message>
    <message>
        <source>Show Barcode</source>
        <translation>نمایش بارکد</translation>
    </message>
    <message>
        <source>Sign in to continue</source>
        <translation>برای ادامه وارد شوید</translation>
    </message>
    <message>
        <source>Sign in to sync</source>
        <translation>برای همگام‌سازی وارد شوید</translation>
    </message>
    <message>
        <source>Staff</source>
        <translation>کارمندان</translation>
    </message>
    <message>
        <source>Staff member not found</source>
        <translation>کارمند پیدا نشد</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>وضعیت</translation>
    </message>
    <message>
        <source>Sync already in progress</source>
        <translation>همگام‌سازی در حال انجام است</translation>
    </message>
    <message>
        <source>Sync completed</source>
        <translation>همگام‌سازی کامل شد</translation>
    </message>
    <message>
        <source>Sync failed: %1</source>
        <translation>همگامسازی ناموفق بود: %1</translation>
    </message>
    <message>
        <source>Sync failing</source>
        <translation>همگام‌سازی ناموفق</translation>
    </message>
    <message>
        <source>Sync is off: the data stays as restored. When sync is turned on again, changes the server holds that are newer than this backup come back.</source>
        <translation>همگام‌سازی خاموش است: داده‌ها همان‌طور که بازگردانی شده‌اند می‌مانند. وقتی همگام‌سازی دوباره روشن شود، تغییراتی که روی سرور هست و از این پشتیبان جدیدتر است برمی‌گردد.</translation>
    </message>
    <message>
        <source>Sync is on: changes the server holds that are newer than this backup come back to this computer at the next sync. The other computers keep their data.</source>
        <translation>همگام‌سازی روشن است: تغییراتی که روی سرور هست و از این پشتیبان جدیدتر است، در همگام‌سازی بعدی به این رایانه برمی‌گردد. رایانه‌های دیگر داده‌های خود را نگه می‌دارند.</translation>
    </message>
    <message>
        <source>Sync is turned off</source>
        <translation>همگام‌سازی خاموش است</translation>
    </message>
    <message>
        <source>Sync Now</source>
        <translation>همگام‌سازی اکنون</translation>
    </message>
    <message>
        <source>Sync Options</source>
        <translation>گزینه‌های همگام‌سازی</translation>
    </message>
    <message>
        <source>Sync started...</source>
        <translation>همگام‌سازی شروع شد...</translation>
    </message>
    <message>
        <source>Sync Status</source>
        <translation>وضعیت همگام‌سازی</translation>
    </message>
    <message>
        <source>Synced</source>
        <translation>همگام شد</translation>
    </message>
    <message>
        <source>Syncing...</source>
        <translation>در حال همگام‌سازی...</translation>
    </message>
    <message>
        <source>Take Photo</source>
        <translation>عکس گرفتن</translation>
    </message>
    <message>
        <source>The archive holds no database</source>
        <translation>این فایل پایگاه داده ندارد</translation>
    </message>
    <message>
        <source>The archive unpacks to far more than its size and was refused</source>
        <translation>این فایل بسیار بزرگ‌تر از اندازه‌اش باز می‌شود و پذیرفته نشد</translation>
    </message>
    <message>
        <source>The backup's database is damaged</source>
        <translation>پایگاه داده پشتیبان آسیب دیده است</translation>
    </message>
    <message>
        <source>The database found at %1 could not be moved to the data folder (%2). It was left as it was and nothing was changed.</source>
        <translation>پایگاه داده‌ای که در %1 پیدا شد به پوشهٔ داده‌ها منتقل نشد (%2). همان‌جا که بود ماند و چیزی تغییر نکرد.</translation>
    </message>
    <message>
        <source>The database found at %1 was written by a newer version of Trelvo. Nothing was changed; open it with that version.</source>
        <translation>پایگاه داده‌ای که در %1 پیدا شد با نسخهٔ جدیدتری از Trelvo نوشته شده است. چیزی تغییر نکرد؛ آن را با همان نسخه باز کنید.</translation>
    </message>
    <message>
        <source>The disk holding Trelvo's data folder %1 is full. Free some space, then start Trelvo again.</source>
        <translation>دیسکی که پوشهٔ داده‌های Trelvo (%1) روی آن است پر شده است. کمی فضا آزاد کنید و سپس Trelvo را دوباره اجرا کنید.</translation>
    </message>
    <message>
        <source>This backup belongs to another account</source>
        <translation>این پشتیبان متعلق به حساب دیگری است</translation>
    </message>
    <message>
        <source>This backup comes from a newer version of the program</source>
        <translation>این پشتیبان از نسخه جدیدتر برنامه است</translation>
    </message>
    <message>
        <source>This backup holds:</source>
        <translation>این پشتیبان شامل:</translation>
    </message>
    <message>
        <source>This equipment no longer exists.</source>
        <translation>این تجهیزات دیگر وجود ندارد.</translation>
    </message>
    <message>
        <source>This file is not a backup archive (or it is damaged)</source>
        <translation>این فایل پشتیبان نیست (یا آسیب دیده است)</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>زمان</translation>
    </message>
    <message>
        <source>Too many sign-in attempts. Please wait a few minutes and try again.</source>
        <translation>تلاش‌های ورود بیش از حد بود. لطفاً چند دقیقه صبر کنید و دوباره تلاش کنید.</translation>
    </message>
    <message>
        <source>Total Price</source>
        <translation>قیمت کل</translation>
    </message>
    <message>
        <source>Total Price: %1</source>
        <translation>قیمت کل: %1</translation>
    </message>
    <message>
        <source>Total Quantity</source>
        <translation>تعداد کل</translation>
    </message>
    <message>
        <source>Total Quantity: %1</source>
        <translation>تعداد کل: %1</translation>
    </message>
    <message>
        <source>Total status quantities cannot exceed total quantity</source>
        <translation>مجموع تعداد وضعیت‌ها نمی‌تواند از تعداد کل بیشتر باشد</translation>
    </message>
    <message>
        <source>Trelvo</source>
        <translation>Trelvo</translation>
    </message>
    <message>
        <source>Trelvo App</source>
        <translation>اپلیکیشن Trelvo</translation>
    </message>
    <message>
        <source>Trelvo cannot open its data</source>
        <translation>Trelvo نمی‌تواند داده‌های خود را باز کند</translation>
    </message>
    <message>
        <source>Trelvo cannot write to its data folder %1. Check that the folder can be written to, or start Trelvo with another folder (--data-dir).</source>
        <translation>Trelvo نمی‌تواند در پوشهٔ داده‌های خود، %1، بنویسد. بررسی کنید که نوشتن در این پوشه ممکن باشد، یا Trelvo را با پوشهٔ دیگری (--data-dir) اجرا کنید.</translation>
    </message>
    <message>
        <source>Trelvo could not open its database: %1</source>
        <translation>Trelvo نتوانست پایگاه دادهٔ خود را باز کند: %1</translation>
    </message>
    <message>
        <source>Trelvo is already running with the data folder %1. Use the window that is open, or close it before starting Trelvo again.</source>
        <translation>Trelvo هم‌اکنون با پوشهٔ داده‌های %1 در حال اجرا است. از پنجرهٔ باز استفاده کنید، یا پیش از اجرای دوبارهٔ Trelvo آن را ببندید.</translation>
    </message>
    <message>
        <source>Type or scan a member code</source>
        <translation>کد عضو را تایپ یا اسکن کنید</translation>
    </message>
    <message>
        <source>Unassign</source>
        <translation>لغو اختصاص</translation>
    </message>
    <message>
        <source>Unknown Member</source>
        <translation>عضو ناشناس</translation>
    </message>
    <message>
        <source>Unknown Plan</source>
        <translation>پلان ناشناس</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>بروزرسانی</translation>
    </message>
    <message>
        <source>USD ($)</source>
        <translation>دالر آمریکا ($)</translation>
    </message>
    <message>
        <source>UUID</source>
        <translation>UUID</translation>
    </message>
    <message>
        <source>UUID: %1</source>
        <translation>UUID: %1</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>نسخه %1</translation>
    </message>
    <message>
        <source>View Member Details</source>
        <translation>مشاهده جزئیات عضو</translation>
    </message>
    <message>
        <source>Waiting to sync</source>
        <translation>در انتظار همگام‌سازی</translation>
    </message>
    <message>
        <source>Walk-in</source>
        <translation>مشتری حضوری</translation>
    </message>
    <message>
        <source>Walk-in (no member)</source>
        <translation>مشتری حضوری (بدون عضو)</translation>
    </message>
    <message>
        <source>Weekly Attendance</source>
        <translation>حضور هفتگی</translation>
    </message>
    <message>
        <source>Welcome Back</source>
        <translation>خوش آمدید</translation>
    </message>
    <message>
        <source>Working</source>
        <translation>سالم</translation>
    </message>
    <message>
        <source>Working: %1</source>
        <translation>سالم: %1</translation>
    </message>
    <message>
        <source>Writing the backup: %1 of %2 files</source>
        <translation>در حال نوشتن پشتیبان: %1 از %2 فایل</translation>
    </message>
    <message>
        <source>You are offline. Connect to the internet to sync.</source>
        <translation>شما آفلاین هستید. برای همگام‌سازی به اینترنت وصل شوید.</translation>
    </message>
</context>
</TS>
