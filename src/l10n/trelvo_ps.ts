<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ps" sourcelanguage="en">
<context>
    <name>Trelvo</name>
    <message>
        <source>%1 - Member Barcode</source>
        <translation>%1 - د غړي بارکوډ</translation>
    </message>
    <message>
        <source>%1 changes waiting</source>
        <translation>%1 بدلونونه په تمه</translation>
    </message>
    <message>
        <source>%1 Days</source>
        <translation>%1 ورځې</translation>
    </message>
    <message>
        <source>%1 of %2 tables, %3 rows downloaded</source>
        <translation>%1 له %2 جدولونو، %3 قطارونه ښکته شول</translation>
    </message>
    <message>
        <source>%1 rows from the server could not be read and were skipped</source>
        <translation>%1 قطارونه له سرور څخه ونه لوستل شول او پرېښودل شول</translation>
    </message>
    <message>
        <source>1 row from the server could not be read and was skipped</source>
        <translation>یو قطار له سرور څخه ونه لوستل شو او پرېښودل شو</translation>
    </message>
    <message>
        <source>A restore is already under way</source>
        <translation>بېرته راوستل لا روان دي</translation>
    </message>
    <message>
        <source>About</source>
        <translation>په اړه</translation>
    </message>
    <message>
        <source>Access Denied</source>
        <translation>دسترسی رد شو</translation>
    </message>
    <message>
        <source>Access Granted</source>
        <translation>دسترسی ورکړل شو</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>حساب</translation>
    </message>
    <message>
        <source>Activate</source>
        <translation>فعالول</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>فعال</translation>
    </message>
    <message>
        <source>Active Members</source>
        <translation>فعال غړي</translation>
    </message>
    <message>
        <source>Add Equipment</source>
        <translation>تجهیزات اضافه کول</translation>
    </message>
    <message>
        <source>Add Locker</source>
        <translation>المارۍ اضافه کول</translation>
    </message>
    <message>
        <source>Add Member</source>
        <translation>غړی اضافه کول</translation>
    </message>
    <message>
        <source>Add Plan</source>
        <translation>پلان اضافه کول</translation>
    </message>
    <message>
        <source>Add Product</source>
        <translation>محصول اضافه کول</translation>
    </message>
    <message>
        <source>Add Staff</source>
        <translation>کارکوونکی اضافه کول</translation>
    </message>
    <message>
        <source>AFN (؋)</source>
        <translation>افغانۍ (؋)</translation>
    </message>
    <message>
        <source>Afternoon</source>
        <translation>ماسپښین</translation>
    </message>
    <message>
        <source>All</source>
        <translation>ټول</translation>
    </message>
    <message>
        <source>All Dates</source>
        <translation>ټولې نیټې</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>ټول فایلونه</translation>
    </message>
    <message>
        <source>All Working</source>
        <translation>ټول روغ</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>مقدار</translation>
    </message>
    <message>
        <source>Amount: %1</source>
        <translation>مقدار: %1</translation>
    </message>
    <message>
        <source>App information and developer contact</source>
        <translation>د اپ معلومات او له جوړوونکي سره اړیکه</translation>
    </message>
    <message>
        <source>Are you sure you want to delete %1? This action cannot be undone.</source>
        <translation>ایا تاسو ډاډه یاست چې غواړئ %1 حذف کړئ؟ دا عمل بیرته نه راګرځي.</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this subscription? This action cannot be undone.</source>
        <translation>ایا تاسو ډاډه یاست چې غواړئ دا ګډون حذف کړئ؟ دا عمل بیرته نه راګرځي.</translation>
    </message>
    <message>
        <source>Are you sure you want to log out?</source>
        <translation>ایا تاسو ډاډه یاست چې غواړئ ووځئ؟</translation>
    </message>
    <message>
        <source>Assign</source>
        <translation>ورکول</translation>
    </message>
    <message>
        <source>Assign Locker: %1</source>
        <translation>المارۍ ورکول: %1</translation>
    </message>
    <message>
        <source>Assign Plan to Member</source>
        <translation>غړي ته پلان ورکول</translation>
    </message>
    <message>
        <source>Assign to Member</source>
        <translation>غړي ته ورکول</translation>
    </message>
    <message>
        <source>Assigned Member</source>
        <translation>ټاکل شوی غړی</translation>
    </message>
    <message>
        <source>Attendance</source>
        <translation>حاضري</translation>
    </message>
    <message>
        <source>Attendance - %1</source>
        <translation>حاضري - %1</translation>
    </message>
    <message>
        <source>Automatically sync data with the server when online</source>
        <translation>د آنلاین کېدو پر مهال د معلوماتو اوتومات همغږي له سرور سره</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>شته</translation>
    </message>
    <message>
        <source>Backup archives</source>
        <translation>د بیک اپ فایلونه</translation>
    </message>
    <message>
        <source>Backup Data</source>
        <translation>د معلوماتو بیک اپ</translation>
    </message>
    <message>
        <source>Backup failed: %1</source>
        <translation>بیک اپ ناکام شو: %1</translation>
    </message>
    <message>
        <source>Backup restored</source>
        <translation>بیک اپ بېرته راوستل شو</translation>
    </message>
    <message>
        <source>Backup saved successfully to %1</source>
        <translation>بیک اپ په بریالیتوب سره په %1 کې خوندي شو</translation>
    </message>
    <message>
        <source>Barcode saved to: %1</source>
        <translation>بارکوډ په %1 کې خوندي شو</translation>
    </message>
    <message>
        <source>Broken</source>
        <translation>مات</translation>
    </message>
    <message>
        <source>Camera error: %1</source>
        <translation>د کمرې ستونزه: %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>لغوه کول</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>لغوه شوی</translation>
    </message>
    <message>
        <source>Cannot delete active membership</source>
        <translation>فعال ګډون نشي حذف کېدای</translation>
    </message>
    <message>
        <source>Cannot delete member with active membership</source>
        <translation>هغه غړی چې فعال ګډون لري نشي حذف کېدای</translation>
    </message>
    <message>
        <source>Cannot delete plan with active memberships</source>
        <translation>هغه پلان چې فعال ګډونونه لري نشي حذف کېدای</translation>
    </message>
    <message>
        <source>Changes waiting</source>
        <translation>بدلونونه په تمه</translation>
    </message>
    <message>
        <source>Changes waiting to upload: %1. They stay on this computer and are uploaded at the next sync after signing in again.</source>
        <translation>د پورته کېدو په تمه بدلونونه: %1. دا بدلونونه په دې کمپیوټر کې پاتې کېږي او له بیا ننوتلو وروسته په لومړۍ همغږۍ کې پورته کېږي.</translation>
    </message>
    <message>
        <source>Check-in</source>
        <translation>داخلیدل</translation>
    </message>
    <message>
        <source>Check-in successful for %1</source>
        <translation>د %1 داخلیدل په بریالیتوب سره ثبت شول</translation>
    </message>
    <message>
        <source>Check-in Time</source>
        <translation>د ننوتلو وخت</translation>
    </message>
    <message>
        <source>Check-in Time: %1</source>
        <translation>د ننوتلو وخت: %1</translation>
    </message>
    <message>
        <source>Check-ins</source>
        <translation>ننوتنې</translation>
    </message>
    <message>
        <source>Checked In</source>
        <translation>داخل شوی</translation>
    </message>
    <message>
        <source>Choose a backup to restore first</source>
        <translation>لومړی د بېرته راوستلو لپاره یو بیک اپ وټاکئ</translation>
    </message>
    <message>
        <source>Choose from Gallery</source>
        <translation>له ګالري څخه ټاکل</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>پاکول</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>بندول</translation>
    </message>
    <message>
        <source>Confirm Sale</source>
        <translation>د پلور تایید</translation>
    </message>
    <message>
        <source>Contact</source>
        <translation>اړیکه</translation>
    </message>
    <message>
        <source>CSV Files</source>
        <translation>CSV فایلونه</translation>
    </message>
    <message>
        <source>Currency</source>
        <translation>پولي واحد</translation>
    </message>
    <message>
        <source>Dashboard</source>
        <translation>ډشبورډ</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>نیټه</translation>
    </message>
    <message>
        <source>Date Range</source>
        <translation>د نیټې لړۍ</translation>
    </message>
    <message>
        <source>Date: %1</source>
        <translation>نیټه: %1</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>ورځې</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>حذف کول</translation>
    </message>
    <message>
        <source>Delete Equipment</source>
        <translation>تجهیزات حذف کول</translation>
    </message>
    <message>
        <source>Delete Locker</source>
        <translation>المارۍ حذف کول</translation>
    </message>
    <message>
        <source>Delete Member</source>
        <translation>غړی حذف کول</translation>
    </message>
    <message>
        <source>Delete Plan</source>
        <translation>پلان حذف کول</translation>
    </message>
    <message>
        <source>Delete Product</source>
        <translation>محصول حذف کول</translation>
    </message>
    <message>
        <source>Delete Staff</source>
        <translation>کارکوونکی حذف کول</translation>
    </message>
    <message>
        <source>Delete Subscription</source>
        <translation>ګډون حذف کول</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>توضیحات</translation>
    </message>
    <message>
        <source>Developed by</source>
        <translation>جوړوونکی</translation>
    </message>
    <message>
        <source>Do you want to sync only changes since the last sync, or perform a full sync from the start?</source>
        <translation>غواړئ یوازې د وروستۍ همغږۍ راهیسې بدلونونه همغږي کړئ، که له پیل څخه بشپړه همغږي ترسره کړئ؟</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>ډاونلوډ</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>موده</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>سمول</translation>
    </message>
    <message>
        <source>Edit Equipment</source>
        <translation>تجهیزات سمول</translation>
    </message>
    <message>
        <source>Edit Member</source>
        <translation>غړی سمول</translation>
    </message>
    <message>
        <source>Edit Plan</source>
        <translation>پلان سمول</translation>
    </message>
    <message>
        <source>Edit Product</source>
        <translation>محصول سمول</translation>
    </message>
    <message>
        <source>Edit Staff</source>
        <translation>کارکوونکی سمول</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>بریښنالیک</translation>
    </message>
    <message>
        <source>Email (optional)</source>
        <translation>بریښنالیک (اختیاري)</translation>
    </message>
    <message>
        <source>Email not confirmed</source>
        <translation>بریښنالیک نه دی تایید شوی</translation>
    </message>
    <message>
        <source>Emergency Contact</source>
        <translation>بیړنۍ اړیکه</translation>
    </message>
    <message>
        <source>Enable Sync</source>
        <translation>همغږي فعالول</translation>
    </message>
    <message>
        <source>English</source>
        <translation>انګلیسي</translation>
    </message>
    <message>
        <source>Equipment</source>
        <translation>تجهیزات</translation>
    </message>
    <message>
        <source>Error creating membership: %1</source>
        <translation>د ګډون په جوړولو کې تېروتنه: %1</translation>
    </message>
    <message>
        <source>Error initializing camera: %1</source>
        <translation>د کمرې په پیلولو کې تېروتنه: %1</translation>
    </message>
    <message>
        <source>Error picking image: %1</source>
        <translation>د انځور په ټاکلو کې تېروتنه: %1</translation>
    </message>
    <message>
        <source>Error saving barcode: %1</source>
        <translation>د بارکوډ په خوندي کولو کې تېروتنه: %1</translation>
    </message>
    <message>
        <source>Error taking picture: %1</source>
        <translation>د عکس په اخیستلو کې تېروتنه: %1</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>تېروتنه: %1</translation>
    </message>
    <message>
        <source>Evening</source>
        <translation>ماښام</translation>
    </message>
    <message>
        <source>Expired</source>
        <translation>پای ته رسېدلی</translation>
    </message>
    <message>
        <source>Expired on %1</source>
        <translation>په %1 پای ته ورسېد</translation>
    </message>
    <message>
        <source>Expires on %1</source>
        <translation>په %1 پای ته رسیږي</translation>
    </message>
    <message>
        <source>Expiring Soon</source>
        <translation>ژر پای ته رسیږي</translation>
    </message>
    <message>
        <source>Expiring this week: %1</source>
        <translation>پدې اونۍ کې پای ته رسیږي: %1</translation>
    </message>
    <message>
        <source>Export CSV</source>
        <translation>CSV صادرول</translation>
    </message>
    <message>
        <source>Export failed: %1</source>
        <translation>صادرول ناکام شول: %1</translation>
    </message>
    <message>
        <source>Exported to: %1</source>
        <translation>خوندي شو په: %1</translation>
    </message>
    <message>
        <source>Exporting… %1%</source>
        <translation>صادرېږي… %1%</translation>
    </message>
    <message>
        <source>Features (comma separated)</source>
        <translation>ځانګړتیاوې (په کامې سره جلا شوې)</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>فلټرونه</translation>
    </message>
    <message>
        <source>Find Member</source>
        <translation>غړی ومومئ</translation>
    </message>
    <message>
        <source>Freeze</source>
        <translation>درول</translation>
    </message>
    <message>
        <source>Frozen</source>
        <translation>درول شوی</translation>
    </message>
    <message>
        <source>Frozen since %1</source>
        <translation>له %1 راهیسې درول شوی</translation>
    </message>
    <message>
        <source>Full Day</source>
        <translation>پوره ورځ</translation>
    </message>
    <message>
        <source>Full Sync</source>
        <translation>بشپړه همغږي</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>ښه</translation>
    </message>
    <message>
        <source>Gym</source>
        <translation>جم</translation>
    </message>
    <message>
        <source>Health Info</source>
        <translation>روغتیایي معلومات</translation>
    </message>
    <message>
        <source>In Use</source>
        <translation>په کارولو کې</translation>
    </message>
    <message>
        <source>Inactive</source>
        <translation>غیر فعال</translation>
    </message>
    <message>
        <source>Incremental Sync</source>
        <translation>د بدلونونو همغږي</translation>
    </message>
    <message>
        <source>Invalid login credentials</source>
        <translation>د ننوتلو معلومات سم نه دي</translation>
    </message>
    <message>
        <source>Invalid number</source>
        <translation>ناسمه شمېره</translation>
    </message>
    <message>
        <source>Inventory</source>
        <translation>انبار</translation>
    </message>
    <message>
        <source>Invoices</source>
        <translation>بلونه</translation>
    </message>
    <message>
        <source>Job Title</source>
        <translation>دنده</translation>
    </message>
    <message>
        <source>Joined %1</source>
        <translation>په %1 کې غړی شوی</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>ژبه</translation>
    </message>
    <message>
        <source>Last error</source>
        <translation>وروستۍ تېروتنه</translation>
    </message>
    <message>
        <source>Last Maintenance</source>
        <translation>وروستۍ ساتنه</translation>
    </message>
    <message>
        <source>Last Maintenance: %1</source>
        <translation>وروستۍ ساتنه: %1</translation>
    </message>
    <message>
        <source>Last successful sync</source>
        <translation>وروستۍ بریالۍ همغږي</translation>
    </message>
    <message>
        <source>Locker Name</source>
        <translation>د المارۍ نوم</translation>
    </message>
    <message>
        <source>Locker name already exists.</source>
        <translation>د المارۍ نوم دمخه شته.</translation>
    </message>
    <message>
        <source>Lockers</source>
        <translation>المارۍ</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>ننوتل</translation>
    </message>
    <message>
        <source>Login failed. Please check your credentials.</source>
        <translation>ننوتل ناکام شول. مهرباني وکړئ خپل د ننوتلو معلومات وګورئ.</translation>
    </message>
    <message>
        <source>Login Successful!</source>
        <translation>ننوتل بریالي شول!</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>وتل</translation>
    </message>
    <message>
        <source>Maintenance</source>
        <translation>ساتنه</translation>
    </message>
    <message>
        <source>Maintenance recorded for %1</source>
        <translation>د %1 ساتنه ثبت شوه</translation>
    </message>
    <message>
        <source>Manage Status</source>
        <translation>د حالت مدیریت</translation>
    </message>
    <message>
        <source>Manually trigger synchronization with server</source>
        <translation>له سرور سره د همغږۍ لاسي پیلول</translation>
    </message>
    <message>
        <source>Mark Maintenance</source>
        <translation>ساتنه ثبتول</translation>
    </message>
    <message>
        <source>Member</source>
        <translation>غړی</translation>
    </message>
    <message>
        <source>Member ID</source>
        <translation>د غړي پېژند</translation>
    </message>
    <message>
        <source>Member is not active. Status: %1</source>
        <translation>غړی فعال نه دی. حالت: %1</translation>
    </message>
    <message>
        <source>Member Name</source>
        <translation>د غړي نوم</translation>
    </message>
    <message>
        <source>Member not found for barcode: %1</source>
        <translation>د دې بارکوډ لپاره غړی ونه موندل شو: %1</translation>
    </message>
    <message>
        <source>Member Subscriptions</source>
        <translation>د غړو ګډونونه</translation>
    </message>
    <message>
        <source>Members</source>
        <translation>غړي</translation>
    </message>
    <message>
        <source>Membership activated successfully</source>
        <translation>ګډون په بریالیتوب سره فعال شو</translation>
    </message>
    <message>
        <source>Membership canceled successfully</source>
        <translation>ګډون په بریالیتوب سره لغوه شو</translation>
    </message>
    <message>
        <source>Membership deleted successfully</source>
        <translation>ګډون په بریالیتوب سره حذف شو</translation>
    </message>
    <message>
        <source>Membership frozen successfully</source>
        <translation>ګډون په بریالیتوب سره ودرول شو</translation>
    </message>
    <message>
        <source>Membership Growth</source>
        <translation>د غړو وده</translation>
    </message>
    <message>
        <source>Membership Growth (%1)</source>
        <translation>د غړو وده (%1)</translation>
    </message>
    <message>
        <source>Membership renewed successfully</source>
        <translation>ګډون په بریالیتوب سره تمدید شو</translation>
    </message>
    <message>
        <source>More tabs</source>
        <translation>نور ټبونه</translation>
    </message>
    <message>
        <source>Morning</source>
        <translation>سهار</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>شتون نلري</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>نوم</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>هیڅکله</translation>
    </message>
    <message>
        <source>Newest change</source>
        <translation>تر ټولو نوی بدلون</translation>
    </message>
    <message>
        <source>Night</source>
        <translation>شپه</translation>
    </message>
    <message>
        <source>No active membership found for %1</source>
        <translation>د %1 لپاره فعال ګډون ونه موندل شو</translation>
    </message>
    <message>
        <source>No attendance records found.</source>
        <translation>د حاضري هیڅ ریکارډ ونه موندل شو.</translation>
    </message>
    <message>
        <source>No cameras found</source>
        <translation>هیڅ کمره ونه موندل شوه</translation>
    </message>
    <message>
        <source>No equipment found.</source>
        <translation>هیڅ تجهیزات ونه موندل شول.</translation>
    </message>
    <message>
        <source>No file dialog can be opened on this PC</source>
        <translation>په دې کمپیوټر کې د فایل ټاکلو کړکۍ نه پرانیستل کېږي</translation>
    </message>
    <message>
        <source>No file dialog is available on this computer</source>
        <translation>په دې کمپیوټر کې د فایل کړکۍ نشته</translation>
    </message>
    <message>
        <source>No lockers found.</source>
        <translation>هیڅ المارۍ ونه موندل شوه.</translation>
    </message>
    <message>
        <source>No matches found</source>
        <translation>هېڅ شی ونه موندل شو</translation>
    </message>
    <message>
        <source>No members found.</source>
        <translation>هیڅ غړی ونه موندل شو.</translation>
    </message>
    <message>
        <source>No payments found.</source>
        <translation>هیڅ تادیه ونه موندل شوه.</translation>
    </message>
    <message>
        <source>No Plan</source>
        <translation>پلان نشته</translation>
    </message>
    <message>
        <source>No plan</source>
        <translation>پلان نلري</translation>
    </message>
    <message>
        <source>No plans found.</source>
        <translation>هیڅ پلان ونه موندل شو.</translation>
    </message>
    <message>
        <source>No products found.</source>
        <translation>هیڅ محصول ونه موندل شو.</translation>
    </message>
    <message>
        <source>No recent check-ins</source>
        <translation>وروستي داخلیدل نشته</translation>
    </message>
    <message>
        <source>No sales history found.</source>
        <translation>د پلور هیڅ تاریخچه ونه موندل شوه.</translation>
    </message>
    <message>
        <source>No staff members found.</source>
        <translation>هیڅ کارکوونکی ونه موندل شو.</translation>
    </message>
    <message>
        <source>No subscriptions found.</source>
        <translation>هیڅ ګډون ونه موندل شو.</translation>
    </message>
    <message>
        <source>None</source>
        <translation>هیڅ</translation>
    </message>
    <message>
        <source>Not enough free disk space to restore this backup</source>
        <translation>د دې بیک اپ د بېرته راوستلو لپاره کافي ځای نشته</translation>
    </message>
    <message>
        <source>Not enough stock</source>
        <translation>کافي زېرمه نشته</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>خبرتیاوې</translation>
    </message>
    <message>
        <source>Occupied</source>
        <translation>نیول شوې</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>آفلاین</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>سمه ده</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>پاڼه %1 د %2</translation>
    </message>
    <message>
        <source>Pashto</source>
        <translation>پښتو</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>پټنوم</translation>
    </message>
    <message>
        <source>Payments</source>
        <translation>تادیې</translation>
    </message>
    <message>
        <source>Payments - %1</source>
        <translation>تادیې - %1</translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>په تمه</translation>
    </message>
    <message>
        <source>Persian</source>
        <translation>فارسي</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>تلیفون</translation>
    </message>
    <message>
        <source>Plan</source>
        <translation>پلان</translation>
    </message>
    <message>
        <source>Plan not found</source>
        <translation>پلان ونه موندل شو</translation>
    </message>
    <message>
        <source>Plans</source>
        <translation>پلانونه</translation>
    </message>
    <message>
        <source>Please enter a valid email</source>
        <translation>مهرباني وکړئ یو سم بریښنالیک ولیکئ</translation>
    </message>
    <message>
        <source>Please enter email</source>
        <translation>مهرباني وکړئ بریښنالیک ولیکئ</translation>
    </message>
    <message>
        <source>Please enter name</source>
        <translation>مهرباني وکړئ نوم ولیکئ</translation>
    </message>
    <message>
        <source>Please enter phone</source>
        <translation>مهرباني وکړئ د تلیفون شمېره ولیکئ</translation>
    </message>
    <message>
        <source>Please enter price</source>
        <translation>مهرباني وکړئ قیمت ولیکئ</translation>
    </message>
    <message>
        <source>Please enter quantity</source>
        <translation>مهرباني وکړئ تعداد ولیکئ</translation>
    </message>
    <message>
        <source>Please enter your password</source>
        <translation>مهرباني وکړئ خپل پټنوم ولیکئ</translation>
    </message>
    <message>
        <source>PNG Images</source>
        <translation>PNG انځورونه</translation>
    </message>
    <message>
        <source>Previous tabs</source>
        <translation>مخکېني ټبونه</translation>
    </message>
    <message>
        <source>Price</source>
        <translation>قیمت</translation>
    </message>
    <message>
        <source>Processing...</source>
        <translation>پروسس کېږي...</translation>
    </message>
    <message>
        <source>Product not found</source>
        <translation>محصول ونه موندل شو</translation>
    </message>
    <message>
        <source>Product Sales</source>
        <translation>د محصولاتو پلور</translation>
    </message>
    <message>
        <source>Product Sales (%1)</source>
        <translation>د محصولاتو پلور (%1)</translation>
    </message>
    <message>
        <source>Purchase Date</source>
        <translation>د پېرودلو نیټه</translation>
    </message>
    <message>
        <source>Purchase Date: %1</source>
        <translation>د پېرودلو نیټه: %1</translation>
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
        <translation>تعداد: %1 شته</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>وتل</translation>
    </message>
    <message>
        <source>Recent Check-ins</source>
        <translation>وروستي داخلیدل</translation>
    </message>
    <message>
        <source>Recommended</source>
        <translation>وړاندیز شوی</translation>
    </message>
    <message>
        <source>Recurring</source>
        <translation>تکراري</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>تازه کول</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>لرې کول</translation>
    </message>
    <message>
        <source>Renew</source>
        <translation>تمدیدول</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>ترمیم</translation>
    </message>
    <message>
        <source>Repeat scan: same code within 2 seconds</source>
        <translation>تکراري سکن: همغه کوډ له 2 ثانیو دننه</translation>
    </message>
    <message>
        <source>Replace the data on this computer with a backup</source>
        <translation>د دې کمپیوټر معلومات د بیک اپ سره بدل کړئ</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>بیا پیلول</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>بېرته راوستل</translation>
    </message>
    <message>
        <source>Restore Data</source>
        <translation>د معلوماتو بېرته راوستل</translation>
    </message>
    <message>
        <source>Restore failed: %1</source>
        <translation>بېرته راوستل ناکام شول: %1</translation>
    </message>
    <message>
        <source>Restoring replaces the data on this computer with the backup. A copy of the current data is kept beside it.</source>
        <translation>بېرته راوستل د دې کمپیوټر معلومات د بیک اپ سره بدلوي. د اوسنیو معلوماتو یوه کاپي ورسره ساتل کېږي.</translation>
    </message>
    <message>
        <source>Retired</source>
        <translation>له کاره وتلی</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>بیا هڅه</translation>
    </message>
    <message>
        <source>Revenue</source>
        <translation>عاید</translation>
    </message>
    <message>
        <source>Revenue Trend</source>
        <translation>د عاید روند</translation>
    </message>
    <message>
        <source>Revenue Trend (%1)</source>
        <translation>د عاید روند (%1)</translation>
    </message>
    <message>
        <source>Rows per page</source>
        <translation>په هر مخ کې قطارونه</translation>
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
        <translation>پلور بریالی شو</translation>
    </message>
    <message>
        <source>Sales</source>
        <translation>پلور</translation>
    </message>
    <message>
        <source>Sales History</source>
        <translation>د پلور تاریخچه</translation>
    </message>
    <message>
        <source>Sales History: %1</source>
        <translation>د پلور تاریخچه: %1</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>خوندی کول</translation>
    </message>
    <message>
        <source>Save a zip file containing database and photos</source>
        <translation>د ډیټابیس او عکسونو لرونکی زیپ فایل خوندي کول</translation>
    </message>
    <message>
        <source>Save Plan</source>
        <translation>پلان خوندي کول</translation>
    </message>
    <message>
        <source>Scan a barcode to check in</source>
        <translation>د داخلیدو لپاره بارکوډ سکن کړئ</translation>
    </message>
    <message>
        <source>Scan Next Member</source>
        <translation>بل غړی سکن کړئ</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>لټون</translation>
    </message>
    <message>
        <source>Search Equipment</source>
        <translation>د تجهیزاتو لټون</translation>
    </message>
    <message>
        <source>Search Lockers</source>
        <translation>د الماریو لټون</translation>
    </message>
    <message>
        <source>Search Members</source>
        <translation>د غړو لټون</translation>
    </message>
    <message>
        <source>Search Memberships</source>
        <translation>د ګډونونو لټون</translation>
    </message>
    <message>
        <source>Search Plans</source>
        <translation>د پلانونو لټون</translation>
    </message>
    <message>
        <source>Search Products</source>
        <translation>د محصولاتو لټون</translation>
    </message>
    <message>
        <source>Select Application Currency</source>
        <translation>د اپ پولي واحد وټاکئ</translation>
    </message>
    <message>
        <source>Select Language</source>
        <translation>ژبه وټاکئ</translation>
    </message>
    <message>
        <source>Select Member</source>
        <translation>غړی وټاکئ</translation>
    </message>
    <message>
        <source>Select Plan</source>
        <translation>پلان وټاکئ</translation>
    </message>
    <message>
        <source>Sell</source>
        <translation>پلورل</translation>
    </message>
    <message>
        <source>Sell Product</source>
        <translation>محصول پلورل</translation>
    </message>
    <message>
        <source>Sell Product: %1</source>
        <translation>محصول پلورل: %1</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>شریکول</translation>
    </message>
    <message>
        <source>Shift</source>
        <translation>شفټ</translation>
    </message>
    <message>
        <source>Show Barcode</source>
        <translation>بارکوډ ښودل</translation>
    </message>
    <message>
        <source>Sign in to continue</source>
        <translation>د دوام لپاره ننوځئ</translation>
    </message>
    <message>
        <source>Sign in to sync</source>
        <translation>د همغږۍ لپاره ننوځئ</translation>
    </message>
    <message>
        <source>Staff</source>
        <translation>کارکوونکي</translation>
    </message>
    <message>
        <source>Staff member not found</source>
        <translation>کارکوونکی ونه موندل شو</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>حالت</translation>
    </message>
    <message>
        <source>Sync already in progress</source>
        <translation>همغږي لا روانه ده</translation>
    </message>
    <message>
        <source>Sync completed</source>
        <translation>همغږي بشپړه شوه</translation>
    </message>
    <message>
        <source>Sync failed: %1</source>
        <translation>همغږي ناکامه شوه: %1</translation>
    </message>
    <message>
        <source>Sync failing</source>
        <translation>همغږي ناکامه ده</translation>
    </message>
    <message>
        <source>Sync is off: the data stays as restored. When sync is turned on again, changes the server holds that are newer than this backup come back.</source>
        <translation>همغږي بنده ده: معلومات همغسې پاتې کېږي لکه څنګه چې بېرته راوستل شوي. کله چې همغږي بیا فعاله شي، هغه بدلونونه چې په سرور کې دي او له دې بیک اپ څخه نوي دي، بېرته راځي.</translation>
    </message>
    <message>
        <source>Sync is on: changes the server holds that are newer than this backup come back to this computer at the next sync. The other computers keep their data.</source>
        <translation>همغږي فعاله ده: هغه بدلونونه چې په سرور کې دي او له دې بیک اپ څخه نوي دي، په راتلونکې همغږۍ کې دې کمپیوټر ته بېرته راځي. نور کمپیوټرونه خپل معلومات ساتي.</translation>
    </message>
    <message>
        <source>Sync is turned off</source>
        <translation>همغږي بنده ده</translation>
    </message>
    <message>
        <source>Sync Now</source>
        <translation>اوس همغږي کړئ</translation>
    </message>
    <message>
        <source>Sync Options</source>
        <translation>د همغږۍ انتخابونه</translation>
    </message>
    <message>
        <source>Sync started...</source>
        <translation>همغږي پیل شوه...</translation>
    </message>
    <message>
        <source>Sync Status</source>
        <translation>د همغږۍ حالت</translation>
    </message>
    <message>
        <source>Synced</source>
        <translation>همغږي شوې</translation>
    </message>
    <message>
        <source>Syncing...</source>
        <translation>همغږي روانه ده...</translation>
    </message>
    <message>
        <source>Take Photo</source>
        <translation>عکس اخیستل</translation>
    </message>
    <message>
        <source>The archive holds no database</source>
        <translation>په دې فایل کې ډیټابیس نشته</translation>
    </message>
    <message>
        <source>The archive unpacks to far more than its size and was refused</source>
        <translation>دا فایل له خپل اندازې ډېر لوی خلاصېږي او ونه منل شو</translation>
    </message>
    <message>
        <source>The backup's database is damaged</source>
        <translation>د بیک اپ ډیټابیس زیانمن دی</translation>
    </message>
    <message>
        <source>The database found at %1 could not be moved to the data folder (%2). It was left as it was and nothing was changed.</source>
        <translation>هغه ډیټابیس چې په %1 کې وموندل شو د معلوماتو فولډر ته ونه لېږدول شو (%2). هماغسې پرېښودل شو او هیڅ بدلون رانغی.</translation>
    </message>
    <message>
        <source>The database found at %1 was written by a newer version of Trelvo. Nothing was changed; open it with that version.</source>
        <translation>هغه ډیټابیس چې په %1 کې وموندل شو د Trelvo د نوې نسخې لخوا لیکل شوی دی. هیڅ بدلون رانغی؛ هغه په هماغه نسخه خلاص کړئ.</translation>
    </message>
    <message>
        <source>The disk holding Trelvo's data folder %1 is full. Free some space, then start Trelvo again.</source>
        <translation>هغه ډیسک چې د Trelvo د معلوماتو فولډر %1 پرې دی ډک شوی دی. یو څه ځای خالي کړئ، بیا Trelvo بیا پیل کړئ.</translation>
    </message>
    <message>
        <source>This backup belongs to another account</source>
        <translation>دا بیک اپ د بل حساب دی</translation>
    </message>
    <message>
        <source>This backup comes from a newer version of the program</source>
        <translation>دا بیک اپ د پروګرام له نوې نسخې څخه دی</translation>
    </message>
    <message>
        <source>This backup holds:</source>
        <translation>دا بیک اپ لري:</translation>
    </message>
    <message>
        <source>This equipment no longer exists.</source>
        <translation>دا تجهیزات نور شتون نلري.</translation>
    </message>
    <message>
        <source>This file is not a backup archive (or it is damaged)</source>
        <translation>دا فایل بیک اپ نه دی (یا زیانمن شوی دی)</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>وخت</translation>
    </message>
    <message>
        <source>Too many sign-in attempts. Please wait a few minutes and try again.</source>
        <translation>د ننوتلو ډېرې هڅې وشوې. مهرباني وکړئ څو دقیقې صبر وکړئ او بیا هڅه وکړئ.</translation>
    </message>
    <message>
        <source>Total Price</source>
        <translation>ټول قیمت</translation>
    </message>
    <message>
        <source>Total Price: %1</source>
        <translation>ټول قیمت: %1</translation>
    </message>
    <message>
        <source>Total Quantity</source>
        <translation>ټول تعداد</translation>
    </message>
    <message>
        <source>Total Quantity: %1</source>
        <translation>ټول تعداد: %1</translation>
    </message>
    <message>
        <source>Total status quantities cannot exceed total quantity</source>
        <translation>د حالت ټول شمیر نشي کولی له ټول شمیر څخه زیات وي</translation>
    </message>
    <message>
        <source>Trelvo</source>
        <translation>Trelvo</translation>
    </message>
    <message>
        <source>Trelvo App</source>
        <translation>د Trelvo اپ</translation>
    </message>
    <message>
        <source>Trelvo cannot open its data</source>
        <translation>Trelvo نشي کولی خپل معلومات خلاص کړي</translation>
    </message>
    <message>
        <source>Trelvo cannot write to its data folder %1. Check that the folder can be written to, or start Trelvo with another folder (--data-dir).</source>
        <translation>Trelvo نشي کولی د خپلو معلوماتو په فولډر %1 کې ولیکي. وګورئ چې په دې فولډر کې لیکل کېدای شي، یا Trelvo له بل فولډر (--data-dir) سره پیل کړئ.</translation>
    </message>
    <message>
        <source>Trelvo could not open its database: %1</source>
        <translation>Trelvo ونه شو کولی خپل ډیټابیس خلاص کړي: %1</translation>
    </message>
    <message>
        <source>Trelvo is already running with the data folder %1. Use the window that is open, or close it before starting Trelvo again.</source>
        <translation>Trelvo دمخه د معلوماتو له فولډر %1 سره روان دی. خلاصه کړکۍ وکاروئ، یا یې مخکې له دې چې Trelvo بیا پیل کړئ وتړئ.</translation>
    </message>
    <message>
        <source>Type or scan a member code</source>
        <translation>د غړي کوډ ولیکئ یا سکن یې کړئ</translation>
    </message>
    <message>
        <source>Unassign</source>
        <translation>بیرته اخیستل</translation>
    </message>
    <message>
        <source>Unknown Member</source>
        <translation>نامعلوم غړی</translation>
    </message>
    <message>
        <source>Unknown Plan</source>
        <translation>نامعلوم پلان</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>تازه کول</translation>
    </message>
    <message>
        <source>USD ($)</source>
        <translation>امریکايي ډالر ($)</translation>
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
        <translation>د غړي جزئیات کتل</translation>
    </message>
    <message>
        <source>Waiting to sync</source>
        <translation>د همغږۍ په تمه</translation>
    </message>
    <message>
        <source>Walk-in</source>
        <translation>حضوري پېرودونکی</translation>
    </message>
    <message>
        <source>Walk-in (no member)</source>
        <translation>حضوري پېرودونکی (بې غړي)</translation>
    </message>
    <message>
        <source>Weekly Attendance</source>
        <translation>اونیزه حاضري</translation>
    </message>
    <message>
        <source>Welcome Back</source>
        <translation>بیرته ښه راغلاست</translation>
    </message>
    <message>
        <source>Working</source>
        <translation>روغ</translation>
    </message>
    <message>
        <source>Working: %1</source>
        <translation>روغ: %1</translation>
    </message>
    <message>
        <source>Writing the backup: %1 of %2 files</source>
        <translation>بیک اپ لیکل کېږي: %1 له %2 فایلونو</translation>
    </message>
    <message>
        <source>You are offline. Connect to the internet to sync.</source>
        <translation>تاسو آفلاین یاست. د همغږۍ لپاره له انټرنیټ سره وصل شئ.</translation>
    </message>
</context>
</TS>
