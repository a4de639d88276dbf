target_sources(trelvo PRIVATE common/AppError.h common/AppError.cpp common/FutureResult.h
    common/NumberText.h common/NumberText.cpp)
