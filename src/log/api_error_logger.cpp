#include "log/api_error_logger.h"

api_error_logger::api_error_logger() : logger_(&null_logger)
{
    logger_->add_ref();
}

api_error_logger::~api_error_logger()
{
    logger_->release();
}

void api_error_logger::on_error(const api_error& record)
{
    scoped_lock hold(lock_);
    last_ = record;
    if (!is_null_logger(logger_))
        logger_->write(level_, "%s\n", describe(record).c_str());
}

void api_error_logger::set_logger(logger* l)
{
    scoped_lock hold(lock_);
    // The new reference first: handing in the logger already held must not free it on the way.
    logger* next = l ? l : &null_logger;
    next->add_ref();
    logger_->release();
    logger_ = next;
}

api_error api_error_logger::last() const
{
    scoped_lock hold(lock_);
    return last_;
}
