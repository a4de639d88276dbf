target_sources(trelvo PRIVATE common/AppError.h common/AppError.cpp common/FutureResult.h)
