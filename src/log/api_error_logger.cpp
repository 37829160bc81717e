#include "log/api_error_logger.h"

api_error_logger::api_error_logger() : logger_(ref_ptr<logger>::share(&null_logger)) {}

void api_error_logger::on_error(const api_error& record)
{
    scoped_lock hold(lock_);
    last_ = record;
    if (!is_null_logger(logger_.get()))
        logger_->write(level_, "%s\n", describe(record).c_str());
}

void api_error_logger::set_logger(logger* l)
{
    scoped_lock hold(lock_);
    // share() takes the new reference before the assignment gives the old one back, so handing
    // in the logger already held cannot free it on the way.
    logger_ = ref_ptr<logger>::share(l ? l : &null_logger);
}

api_error api_error_logger::last() const
{
    scoped_lock hold(lock_);
    return last_;
}
